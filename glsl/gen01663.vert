#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grCameraPosition;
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

    vec4 c_0013 = vec4(768.000000, 1.000000, 0.000000, 0.500000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r6 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0013.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r0.w = (c_0013.yyyy).x;
    gl_Position.xyzw = ((r0.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r1.xyz = ((a_normal.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r1.w = (vec4(dot(r1.xyz, r1.xyz))).w;
    r1.w = (inversesqrt(r1.wwww)).x;
    r1.xyz = ((r1.xyzw) * (r1.wwww)).xyz;
    r2.xyz = ((grCameraPosition.xyzw) + (-r0.xyzw)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r3.x = (vec4(dot(r2.xyz, r1.xyz))).x;
    r4.xyzw = (c_0013.zzzz).xyzw;
    r5.xyzw = (grLightAmbient.xyzw).xyzw;
    r8.xyzw = ((grLightPtPos0.xyzw) + (-r0.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r1.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r3.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse0.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r5.xyzw = ((r7.xyzw) * (grLightPtDiffuse0.xyzw) + (r5.xyzw)).xyzw;
    v_output0.xyzw = ((r4.xyzw) * (c_0013.wwww)).xyzw;
    v_output1.xyz = ((r5.xyzw) * (c_0013.wwww)).xyz;
    v_output1.w = (c_0013.yyyy).x;
    r5.z = (vec4(dot(r0.xyzw, grView[2].xyzw))).z;
    r4.x = ((-r5.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r4.y = ((-r0.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r4.w = (c_0013.yyyy).x;
    r4.z = ((-r5.zzzz) * (grHazeHeight.yyyy) + (r4.wwww)).x;
    r4.x = (min(r4.xxxx, r4.yyyy)).x;
    v_fog.xyzw = (max(r4.xxxx, r4.zzzz)).xyzw;
}
