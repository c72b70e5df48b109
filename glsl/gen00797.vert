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
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grLightPtPos1;
uniform vec4 grLightPtDiffuse1;
uniform vec4 grLightPtPos2;
uniform vec4 grLightPtDiffuse2;
uniform vec4 grLightPtPos3;
uniform vec4 grLightPtDiffuse3;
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
out vec4 v_output1;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0027 = vec4(0.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r5 = vec4(0.0);

    r0.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r0.xyzw).xyzw;
    r1.xyzw = (c_0027.xxxx).xyzw;
    r2.xyzw = (grLightAmbient.xyzw).xyzw;
    r3.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir0.xyz))).x;
    r4.x = (max(r4.xxxx, c_0027.xxxx)).x;
    r1.xyzw = ((r4.xxxx) * (grLightDirDiffuse0.xyzw) + (r1.xyzw)).xyzw;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir1.xyz))).x;
    r4.x = (max(r4.xxxx, c_0027.xxxx)).x;
    r2.xyzw = ((r4.xxxx) * (grLightDirDiffuse1.xyzw) + (r2.xyzw)).xyzw;
    r4.x = (vec4(dot(r3.xyz, -grLightDirDir2.xyz))).x;
    r4.x = (max(r4.xxxx, c_0027.xxxx)).x;
    r2.xyzw = ((r4.xxxx) * (grLightDirDiffuse2.xyzw) + (r2.xyzw)).xyzw;
    r4.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r4.w = (c_0027.yyyy).x;
    r7.xyzw = ((grLightPtPos0.xyzw) + (-r4.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r3.xyz, r7.xyz))).xyzw;
    r6.xyzw = (max(r6.xyzw, c_0027.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse0.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r2.xyzw = ((r6.xyzw) * (grLightPtDiffuse0.xyzw) + (r2.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos1.xyzw) + (-r4.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r3.xyz, r7.xyz))).xyzw;
    r6.xyzw = (max(r6.xyzw, c_0027.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse1.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r2.xyzw = ((r6.xyzw) * (grLightPtDiffuse1.xyzw) + (r2.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos2.xyzw) + (-r4.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r3.xyz, r7.xyz))).xyzw;
    r6.xyzw = (max(r6.xyzw, c_0027.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse2.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r2.xyzw = ((r6.xyzw) * (grLightPtDiffuse2.xyzw) + (r2.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos3.xyzw) + (-r4.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r3.xyz, r7.xyz))).xyzw;
    r6.xyzw = (max(r6.xyzw, c_0027.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse3.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r2.xyzw = ((r6.xyzw) * (grLightPtDiffuse3.xyzw) + (r2.xyzw)).xyzw;
    r5.xyzw = (min(r2.xyzw, c_0027.xxxx)).xyzw;
    v_output0.xyzw = ((r1.xyzw) + (r5.xyzw)).xyzw;
    v_output1.xyz = (r2.xyzw).xyz;
    v_output1.w = (c_0027.yyyy).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r1.yzw = (1.0/(r0.wwww)).yzw;
    r1.x = ((r0.zzzz) * (r1.yyyy)).x;
    v_texcoord1.xy = (r1.xyzw).xy;
    r2.z = (vec4(dot(r4.xyzw, grView[2].xyzw))).z;
    r1.x = ((-r2.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r1.y = ((-r4.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r1.w = (c_0027.yyyy).x;
    r1.z = ((-r2.zzzz) * (grHazeHeight.yyyy) + (r1.wwww)).x;
    r1.x = (min(r1.xxxx, r1.yyyy)).x;
    v_fog.xyzw = (max(r1.xxxx, r1.zzzz)).xyzw;
}
