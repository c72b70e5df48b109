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
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0021 = vec4(0.000000, 1.000000, 0.500000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r4 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyzw = (c_0021.xxxx).xyzw;
    r1.xyzw = (grLightAmbient.xyzw).xyzw;
    r2.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r2.w = (c_0021.yyyy).x;
    r3.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r6.xyzw = ((grLightPtPos0.xyzw) + (-r2.xyzw)).xyzw;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r5.xyzw = (vec4(dot(r3.xyz, r6.xyz))).xyzw;
    r5.xyzw = (max(r5.xyzw, c_0021.xxxx)).xyzw;
    r5.xyzw = ((r5.xyzw) * (r6.wwww)).xyzw;
    r6.w = (1.0/(r6.wwww)).x;
    r5.xyzw = ((r5.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r4.x = (vec4(lessThan(r6.wwww, grLightPtDiffuse0.wwww))).x;
    r5.xyzw = ((r5.xyzw) * (r4.xxxx)).xyzw;
    r1.xyzw = ((r5.xyzw) * (grLightPtDiffuse0.xyzw) + (r1.xyzw)).xyzw;
    r6.xyzw = ((grLightPtPos1.xyzw) + (-r2.xyzw)).xyzw;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r5.xyzw = (vec4(dot(r3.xyz, r6.xyz))).xyzw;
    r5.xyzw = (max(r5.xyzw, c_0021.xxxx)).xyzw;
    r5.xyzw = ((r5.xyzw) * (r6.wwww)).xyzw;
    r6.w = (1.0/(r6.wwww)).x;
    r5.xyzw = ((r5.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r4.x = (vec4(lessThan(r6.wwww, grLightPtDiffuse1.wwww))).x;
    r5.xyzw = ((r5.xyzw) * (r4.xxxx)).xyzw;
    r1.xyzw = ((r5.xyzw) * (grLightPtDiffuse1.xyzw) + (r1.xyzw)).xyzw;
    r6.xyzw = ((grLightPtPos2.xyzw) + (-r2.xyzw)).xyzw;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r5.xyzw = (vec4(dot(r3.xyz, r6.xyz))).xyzw;
    r5.xyzw = (max(r5.xyzw, c_0021.xxxx)).xyzw;
    r5.xyzw = ((r5.xyzw) * (r6.wwww)).xyzw;
    r6.w = (1.0/(r6.wwww)).x;
    r5.xyzw = ((r5.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r4.x = (vec4(lessThan(r6.wwww, grLightPtDiffuse2.wwww))).x;
    r5.xyzw = ((r5.xyzw) * (r4.xxxx)).xyzw;
    r1.xyzw = ((r5.xyzw) * (grLightPtDiffuse2.xyzw) + (r1.xyzw)).xyzw;
    r6.xyzw = ((grLightPtPos3.xyzw) + (-r2.xyzw)).xyzw;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r5.xyzw = (vec4(dot(r3.xyz, r6.xyz))).xyzw;
    r5.xyzw = (max(r5.xyzw, c_0021.xxxx)).xyzw;
    r5.xyzw = ((r5.xyzw) * (r6.wwww)).xyzw;
    r6.w = (1.0/(r6.wwww)).x;
    r5.xyzw = ((r5.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r4.x = (vec4(lessThan(r6.wwww, grLightPtDiffuse3.wwww))).x;
    r5.xyzw = ((r5.xyzw) * (r4.xxxx)).xyzw;
    r1.xyzw = ((r5.xyzw) * (grLightPtDiffuse3.xyzw) + (r1.xyzw)).xyzw;
    r4.xyzw = (min(r1.xyzw, c_0021.xxxx)).xyzw;
    r4.xyzw = ((r0.xyzw) + (r4.xyzw)).xyzw;
    v_output0.xyzw = ((r4.xyzw) * (c_0021.zzzz)).xyzw;
    v_output1.xyz = ((r1.xyzw) * (c_0021.zzzz)).xyz;
    v_output1.w = (c_0021.yyyy).x;
    r1.z = (vec4(dot(r2.xyzw, grView[2].xyzw))).z;
    r0.x = ((-r1.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r0.y = ((-r2.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r0.w = (c_0021.yyyy).x;
    r0.z = ((-r1.zzzz) * (grHazeHeight.yyyy) + (r0.wwww)).x;
    r0.x = (min(r0.xxxx, r0.yyyy)).x;
    v_fog.xyzw = (max(r0.xxxx, r0.zzzz)).xyzw;
}
