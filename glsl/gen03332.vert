#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[6];
uniform vec4 grViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grLightDirDir0;
uniform vec4 grLightDirDiffuse0;
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grTexTrans0[3];
uniform vec4 grView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_tangent;
layout(location = 4) in vec4 a_binormal;
out vec4 v_output0;
out vec4 v_texcoord0;
out vec4 v_fog;

void main () {

    vec4 c_0016 = vec4(768.000000, 2.000000, -1.000000, 1.000000);
    vec4 c_0017 = vec4(0.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r7 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0016.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0016.yyyy) + (c_0016.zzzz)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0016.yyyy) + (c_0016.zzzz)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0016.yyyy) + (c_0016.zzzz)).xyzw;
    r3.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r3.w = (c_0016.wwww).x;
    gl_Position.xyzw = ((r3.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r4.xyzw = (grLightAmbient.xyzw).xyzw;
    r5.xyz = ((r2.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r6.x = (vec4(dot(r5.xyz, -grLightDirDir0.xyz))).x;
    r6.x = (max(r6.xxxx, c_0017.xxxx)).x;
    r4.xyzw = ((r6.xxxx) * (grLightDirDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos0.xyzw) + (-r3.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r5.xyz, r8.xyz))).xyzw;
    r7.xyzw = (max(r7.xyzw, c_0017.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse0.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r4.xyzw = ((r7.xyzw) * (grLightPtDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    v_output0.xyz = (r4.xyzw).xyz;
    v_output0.w = (c_0016.wwww).x;
    r4.xy = (c_0017.xxxx).xy;
    r4.zw = (c_0016.wwww).zw;
    r6.x = (vec4(dot(r4.xyzw, grTexTrans0[0].xyzw))).x;
    r6.y = (vec4(dot(r4.xyzw, grTexTrans0[1].xyzw))).y;
    v_texcoord0.xy = (r6.xyzw).xy;
    r4.z = (vec4(dot(r3.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r4.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
