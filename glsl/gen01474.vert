#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0012 = vec4(768.000000, 1.000000, 0.000000, 0.500000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r4 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0012.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r0.w = (c_0012.yyyy).x;
    gl_Position.xyzw = ((r0.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r1.xyzw = (c_0012.zzzz).xyzw;
    r2.xyzw = (grLightAmbient.xyzw).xyzw;
    r3.xyz = ((a_normal.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r6.xyzw = ((grLightPtPos0.xyzw) + (-r0.xyzw)).xyzw;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r5.xyzw = (vec4(dot(r3.xyz, r6.xyz))).xyzw;
    r5.xyzw = (max(r5.xyzw, c_0012.zzzz)).xyzw;
    r5.xyzw = ((r5.xyzw) * (r6.wwww)).xyzw;
    r6.w = (1.0/(r6.wwww)).x;
    r5.xyzw = ((r5.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r4.x = (vec4(lessThan(r6.wwww, grLightPtDiffuse0.wwww))).x;
    r5.xyzw = ((r5.xyzw) * (r4.xxxx)).xyzw;
    r2.xyzw = ((r5.xyzw) * (grLightPtDiffuse0.xyzw) + (r2.xyzw)).xyzw;
    v_output0.xyzw = ((r1.xyzw) * (c_0012.wwww)).xyzw;
    v_output1.xyz = ((r2.xyzw) * (c_0012.wwww)).xyz;
    v_output1.w = (c_0012.yyyy).x;
    r2.z = (vec4(dot(r0.xyzw, grView[2].xyzw))).z;
    r1.x = ((-r2.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r1.y = ((-r0.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r1.w = (c_0012.yyyy).x;
    r1.z = ((-r2.zzzz) * (grHazeHeight.yyyy) + (r1.wwww)).x;
    r1.x = (min(r1.xxxx, r1.yyyy)).x;
    v_fog.xyzw = (max(r1.xxxx, r1.zzzz)).xyzw;
}
