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
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_fog;

void main () {

    vec4 c_0025 = vec4(2.000000, -1.000000, 0.000000, 0.500000);
    vec4 c_0026 = vec4(1.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0025.xxxx) + (c_0025.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0025.xxxx) + (c_0025.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0025.xxxx) + (c_0025.yyyy)).xyzw;
    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r3.xyzw = (grLightAmbient.xyzw).xyzw;
    r4.xyz = ((r2.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r4.w = (vec4(dot(r4.xyz, r4.xyz))).w;
    r4.w = (inversesqrt(r4.wwww)).x;
    r4.xyz = ((r4.xyzw) * (r4.wwww)).xyz;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir0.xyz))).x;
    r5.x = (max(r5.xxxx, c_0025.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse0.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir1.xyz))).x;
    r5.x = (max(r5.xxxx, c_0025.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse1.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir2.xyz))).x;
    r5.x = (max(r5.xxxx, c_0025.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse2.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir3.xyz))).x;
    r5.x = (max(r5.xxxx, c_0025.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse3.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir4.xyz))).x;
    r5.x = (max(r5.xxxx, c_0025.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse4.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir5.xyz))).x;
    r5.x = (max(r5.xxxx, c_0025.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse5.xyzw) + (r3.xyzw)).xyzw;
    v_output0.xyz = ((r3.xyzw) * (c_0025.wwww)).xyz;
    v_output0.w = (c_0026.xxxx).x;
    r3.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r3.w = (c_0026.xxxx).x;
    r6.z = (vec4(dot(r3.xyzw, grView[2].xyzw))).z;
    r5.x = ((-r6.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r5.y = ((-r3.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r5.w = (c_0026.xxxx).x;
    r5.z = ((-r6.zzzz) * (grHazeHeight.yyyy) + (r5.wwww)).x;
    r5.x = (min(r5.xxxx, r5.yyyy)).x;
    v_fog.xyzw = (max(r5.xxxx, r5.zzzz)).xyzw;
}
