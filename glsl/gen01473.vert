#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grLightDirDir0;
uniform vec4 grLightDirDiffuse0;
uniform vec4 grLightDirDir1;
uniform vec4 grLightDirDiffuse1;
uniform vec4 grLightDirDir2;
uniform vec4 grLightDirDiffuse2;
uniform vec4 grLightDirDir3;
uniform vec4 grLightDirDiffuse3;
uniform vec4 grLightDirDir4;
uniform vec4 grLightDirDiffuse4;
uniform vec4 grLightDirDir5;
uniform vec4 grLightDirDiffuse5;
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

    vec4 c_0022 = vec4(768.000000, 1.000000, 0.000000, 0.500000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0022.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r0.w = (c_0022.yyyy).x;
    gl_Position.xyzw = ((r0.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r1.xyzw = (c_0022.zzzz).xyzw;
    r2.xyzw = (grLightAmbient.xyzw).xyzw;
    r3.xyz = ((a_normal.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir0.xyz))).x;
    r4.x = ((r4.xxxx) * (c_0022.wwww) + (c_0022.wwww)).x;
    r4.x = ((r4.xxxx) * (r4.xxxx)).x;
    r4.x = (max(r4.xxxx, c_0022.zzzz)).x;
    r1.xyzw = ((r4.xxxx) * (grLightDirDiffuse0.xyzw) + (r1.xyzw)).xyzw;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir1.xyz))).x;
    r4.x = ((r4.xxxx) * (c_0022.wwww) + (c_0022.wwww)).x;
    r4.x = ((r4.xxxx) * (r4.xxxx)).x;
    r4.x = (max(r4.xxxx, c_0022.zzzz)).x;
    r2.xyzw = ((r4.xxxx) * (grLightDirDiffuse1.xyzw) + (r2.xyzw)).xyzw;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir2.xyz))).x;
    r4.x = ((r4.xxxx) * (c_0022.wwww) + (c_0022.wwww)).x;
    r4.x = ((r4.xxxx) * (r4.xxxx)).x;
    r4.x = (max(r4.xxxx, c_0022.zzzz)).x;
    r2.xyzw = ((r4.xxxx) * (grLightDirDiffuse2.xyzw) + (r2.xyzw)).xyzw;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir3.xyz))).x;
    r4.x = ((r4.xxxx) * (c_0022.wwww) + (c_0022.wwww)).x;
    r4.x = ((r4.xxxx) * (r4.xxxx)).x;
    r4.x = (max(r4.xxxx, c_0022.zzzz)).x;
    r2.xyzw = ((r4.xxxx) * (grLightDirDiffuse3.xyzw) + (r2.xyzw)).xyzw;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir4.xyz))).x;
    r4.x = ((r4.xxxx) * (c_0022.wwww) + (c_0022.wwww)).x;
    r4.x = ((r4.xxxx) * (r4.xxxx)).x;
    r4.x = (max(r4.xxxx, c_0022.zzzz)).x;
    r2.xyzw = ((r4.xxxx) * (grLightDirDiffuse4.xyzw) + (r2.xyzw)).xyzw;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir5.xyz))).x;
    r4.x = ((r4.xxxx) * (c_0022.wwww) + (c_0022.wwww)).x;
    r4.x = ((r4.xxxx) * (r4.xxxx)).x;
    r4.x = (max(r4.xxxx, c_0022.zzzz)).x;
    r2.xyzw = ((r4.xxxx) * (grLightDirDiffuse5.xyzw) + (r2.xyzw)).xyzw;
    r4.xyzw = (min(r2.xyzw, c_0022.zzzz)).xyzw;
    r4.xyzw = ((r1.xyzw) + (r4.xyzw)).xyzw;
    v_output0.xyzw = ((r4.xyzw) * (c_0022.wwww)).xyzw;
    v_output1.xyz = ((r2.xyzw) * (c_0022.wwww)).xyz;
    v_output1.w = (c_0022.yyyy).x;
    r2.z = (vec4(dot(r0.xyzw, grView[2].xyzw))).z;
    r1.x = ((-r2.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r1.y = ((-r0.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r1.w = (c_0022.yyyy).x;
    r1.z = ((-r2.zzzz) * (grHazeHeight.yyyy) + (r1.wwww)).x;
    r1.x = (min(r1.xxxx, r1.yyyy)).x;
    v_fog.xyzw = (max(r1.xxxx, r1.zzzz)).xyzw;
}
