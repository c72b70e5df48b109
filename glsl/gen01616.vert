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
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
layout(location = 5) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0027 = vec4(0.000000, 1.000000, 0.500000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r4 = vec4(0.0);

    r0.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r0.xyzw).xyzw;
    r1.xyzw = (grLightAmbient.xyzw).xyzw;
    r2.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir0.xyz))).x;
    r3.x = (max(r3.xxxx, c_0027.xxxx)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse0.xyzw) + (r1.xyzw)).xyzw;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir1.xyz))).x;
    r3.x = (max(r3.xxxx, c_0027.xxxx)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse1.xyzw) + (r1.xyzw)).xyzw;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir2.xyz))).x;
    r3.x = (max(r3.xxxx, c_0027.xxxx)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse2.xyzw) + (r1.xyzw)).xyzw;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir3.xyz))).x;
    r3.x = (max(r3.xxxx, c_0027.xxxx)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse3.xyzw) + (r1.xyzw)).xyzw;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir4.xyz))).x;
    r3.x = (max(r3.xxxx, c_0027.xxxx)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse4.xyzw) + (r1.xyzw)).xyzw;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir5.xyz))).x;
    r3.x = (max(r3.xxxx, c_0027.xxxx)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse5.xyzw) + (r1.xyzw)).xyzw;
    r3.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r3.w = (c_0027.yyyy).x;
    r6.xyzw = ((grLightPtPos0.xyzw) + (-r3.xyzw)).xyzw;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r5.xyzw = (vec4(dot(r2.xyz, r6.xyz))).xyzw;
    r5.xyzw = (max(r5.xyzw, c_0027.xxxx)).xyzw;
    r5.xyzw = ((r5.xyzw) * (r6.wwww)).xyzw;
    r6.w = (1.0/(r6.wwww)).x;
    r5.xyzw = ((r5.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r4.x = (vec4(lessThan(r6.wwww, grLightPtDiffuse0.wwww))).x;
    r5.xyzw = ((r5.xyzw) * (r4.xxxx)).xyzw;
    r1.xyzw = ((r5.xyzw) * (grLightPtDiffuse0.xyzw) + (r1.xyzw)).xyzw;
    v_output0.xyz = ((r1.xyzw) * (c_0027.zzzz)).xyz;
    v_output0.w = (c_0027.yyyy).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r1.yzw = (1.0/(r0.wwww)).yzw;
    r1.x = ((r0.zzzz) * (r1.yyyy)).x;
    v_texcoord1.xy = (r1.xyzw).xy;
    r4.z = (vec4(dot(r3.xyzw, grView[2].xyzw))).z;
    r1.x = ((-r4.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r1.y = ((-r3.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r1.w = (c_0027.yyyy).x;
    r1.z = ((-r4.zzzz) * (grHazeHeight.yyyy) + (r1.wwww)).x;
    r1.x = (min(r1.xxxx, r1.yyyy)).x;
    v_fog.xyzw = (max(r1.xxxx, r1.zzzz)).xyzw;
}
