#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grWorld[3];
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
uniform vec4 grWorldView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_fog;

void main () {

    vec4 c_0024 = vec4(0.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyzw = (grLightAmbient.xyzw).xyzw;
    r1.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r1.w = (vec4(dot(r1.xyz, r1.xyz))).w;
    r1.w = (inversesqrt(r1.wwww)).x;
    r1.xyz = ((r1.xyzw) * (r1.wwww)).xyz;
    r2.x = (vec4(dot(r1.xyz, -grLightDirDir0.xyz))).x;
    r2.x = (max(r2.xxxx, c_0024.xxxx)).x;
    r0.xyzw = ((r2.xxxx) * (grLightDirDiffuse0.xyzw) + (r0.xyzw)).xyzw;
    r2.x = (vec4(dot(r1.xyz, -grLightDirDir1.xyz))).x;
    r2.x = (max(r2.xxxx, c_0024.xxxx)).x;
    r0.xyzw = ((r2.xxxx) * (grLightDirDiffuse1.xyzw) + (r0.xyzw)).xyzw;
    r2.x = (vec4(dot(r1.xyz, -grLightDirDir2.xyz))).x;
    r2.x = (max(r2.xxxx, c_0024.xxxx)).x;
    r0.xyzw = ((r2.xxxx) * (grLightDirDiffuse2.xyzw) + (r0.xyzw)).xyzw;
    r2.x = (vec4(dot(r1.xyz, -grLightDirDir3.xyz))).x;
    r2.x = (max(r2.xxxx, c_0024.xxxx)).x;
    r0.xyzw = ((r2.xxxx) * (grLightDirDiffuse3.xyzw) + (r0.xyzw)).xyzw;
    r2.x = (vec4(dot(r1.xyz, -grLightDirDir4.xyz))).x;
    r2.x = (max(r2.xxxx, c_0024.xxxx)).x;
    r0.xyzw = ((r2.xxxx) * (grLightDirDiffuse4.xyzw) + (r0.xyzw)).xyzw;
    r2.x = (vec4(dot(r1.xyz, -grLightDirDir5.xyz))).x;
    r2.x = (max(r2.xxxx, c_0024.xxxx)).x;
    r0.xyzw = ((r2.xxxx) * (grLightDirDiffuse5.xyzw) + (r0.xyzw)).xyzw;
    v_output0.xyz = (r0.xyzw).xyz;
    v_output0.w = (c_0024.yyyy).x;
    r0.z = (vec4(dot(vec4(a_position, 1.0).xyzw, grWorldView[2].xyzw))).z;
    v_fog.xyzw = ((-r0.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
