#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grWorld[3];
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grLightPtPos1;
uniform vec4 grLightPtDiffuse1;
uniform vec4 grLightPtPos2;
uniform vec4 grLightPtDiffuse2;
uniform vec4 grLightPtPos3;
uniform vec4 grLightPtDiffuse3;
uniform vec4 grLightPtPos4;
uniform vec4 grLightPtDiffuse4;
uniform vec4 grLightPtPos5;
uniform vec4 grLightPtDiffuse5;
uniform vec4 grLightPtPos6;
uniform vec4 grLightPtDiffuse6;
uniform vec4 grView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_fog;

void main () {

    vec4 c_0026 = vec4(0.000000, 1.000000, 0.500000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r3 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyzw = (grLightAmbient.xyzw).xyzw;
    r1.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r1.w = (c_0026.yyyy).x;
    r2.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r5.xyzw = ((grLightPtPos0.xyzw) + (-r1.xyzw)).xyzw;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r4.xyzw = (vec4(dot(r2.xyz, r5.xyz))).xyzw;
    r4.xyzw = (max(r4.xyzw, c_0026.xxxx)).xyzw;
    r4.xyzw = ((r4.xyzw) * (r5.wwww)).xyzw;
    r5.w = (1.0/(r5.wwww)).x;
    r4.xyzw = ((r4.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r3.x = (vec4(lessThan(r5.wwww, grLightPtDiffuse0.wwww))).x;
    r4.xyzw = ((r4.xyzw) * (r3.xxxx)).xyzw;
    r0.xyzw = ((r4.xyzw) * (grLightPtDiffuse0.xyzw) + (r0.xyzw)).xyzw;
    r5.xyzw = ((grLightPtPos1.xyzw) + (-r1.xyzw)).xyzw;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r4.xyzw = (vec4(dot(r2.xyz, r5.xyz))).xyzw;
    r4.xyzw = (max(r4.xyzw, c_0026.xxxx)).xyzw;
    r4.xyzw = ((r4.xyzw) * (r5.wwww)).xyzw;
    r5.w = (1.0/(r5.wwww)).x;
    r4.xyzw = ((r4.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r3.x = (vec4(lessThan(r5.wwww, grLightPtDiffuse1.wwww))).x;
    r4.xyzw = ((r4.xyzw) * (r3.xxxx)).xyzw;
    r0.xyzw = ((r4.xyzw) * (grLightPtDiffuse1.xyzw) + (r0.xyzw)).xyzw;
    r5.xyzw = ((grLightPtPos2.xyzw) + (-r1.xyzw)).xyzw;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r4.xyzw = (vec4(dot(r2.xyz, r5.xyz))).xyzw;
    r4.xyzw = (max(r4.xyzw, c_0026.xxxx)).xyzw;
    r4.xyzw = ((r4.xyzw) * (r5.wwww)).xyzw;
    r5.w = (1.0/(r5.wwww)).x;
    r4.xyzw = ((r4.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r3.x = (vec4(lessThan(r5.wwww, grLightPtDiffuse2.wwww))).x;
    r4.xyzw = ((r4.xyzw) * (r3.xxxx)).xyzw;
    r0.xyzw = ((r4.xyzw) * (grLightPtDiffuse2.xyzw) + (r0.xyzw)).xyzw;
    r5.xyzw = ((grLightPtPos3.xyzw) + (-r1.xyzw)).xyzw;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r4.xyzw = (vec4(dot(r2.xyz, r5.xyz))).xyzw;
    r4.xyzw = (max(r4.xyzw, c_0026.xxxx)).xyzw;
    r4.xyzw = ((r4.xyzw) * (r5.wwww)).xyzw;
    r5.w = (1.0/(r5.wwww)).x;
    r4.xyzw = ((r4.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r3.x = (vec4(lessThan(r5.wwww, grLightPtDiffuse3.wwww))).x;
    r4.xyzw = ((r4.xyzw) * (r3.xxxx)).xyzw;
    r0.xyzw = ((r4.xyzw) * (grLightPtDiffuse3.xyzw) + (r0.xyzw)).xyzw;
    r5.xyzw = ((grLightPtPos4.xyzw) + (-r1.xyzw)).xyzw;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r4.xyzw = (vec4(dot(r2.xyz, r5.xyz))).xyzw;
    r4.xyzw = (max(r4.xyzw, c_0026.xxxx)).xyzw;
    r4.xyzw = ((r4.xyzw) * (r5.wwww)).xyzw;
    r5.w = (1.0/(r5.wwww)).x;
    r4.xyzw = ((r4.xyzw) * (grLightPtPos4.wwww)).xyzw;
    r3.x = (vec4(lessThan(r5.wwww, grLightPtDiffuse4.wwww))).x;
    r4.xyzw = ((r4.xyzw) * (r3.xxxx)).xyzw;
    r0.xyzw = ((r4.xyzw) * (grLightPtDiffuse4.xyzw) + (r0.xyzw)).xyzw;
    r5.xyzw = ((grLightPtPos5.xyzw) + (-r1.xyzw)).xyzw;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r4.xyzw = (vec4(dot(r2.xyz, r5.xyz))).xyzw;
    r4.xyzw = (max(r4.xyzw, c_0026.xxxx)).xyzw;
    r4.xyzw = ((r4.xyzw) * (r5.wwww)).xyzw;
    r5.w = (1.0/(r5.wwww)).x;
    r4.xyzw = ((r4.xyzw) * (grLightPtPos5.wwww)).xyzw;
    r3.x = (vec4(lessThan(r5.wwww, grLightPtDiffuse5.wwww))).x;
    r4.xyzw = ((r4.xyzw) * (r3.xxxx)).xyzw;
    r0.xyzw = ((r4.xyzw) * (grLightPtDiffuse5.xyzw) + (r0.xyzw)).xyzw;
    r5.xyzw = ((grLightPtPos6.xyzw) + (-r1.xyzw)).xyzw;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r4.xyzw = (vec4(dot(r2.xyz, r5.xyz))).xyzw;
    r4.xyzw = (max(r4.xyzw, c_0026.xxxx)).xyzw;
    r4.xyzw = ((r4.xyzw) * (r5.wwww)).xyzw;
    r5.w = (1.0/(r5.wwww)).x;
    r4.xyzw = ((r4.xyzw) * (grLightPtPos6.wwww)).xyzw;
    r3.x = (vec4(lessThan(r5.wwww, grLightPtDiffuse6.wwww))).x;
    r4.xyzw = ((r4.xyzw) * (r3.xxxx)).xyzw;
    r0.xyzw = ((r4.xyzw) * (grLightPtDiffuse6.xyzw) + (r0.xyzw)).xyzw;
    v_output0.xyz = ((r0.xyzw) * (c_0026.zzzz)).xyz;
    v_output0.w = (c_0026.yyyy).x;
    r0.z = (vec4(dot(r1.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r0.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
