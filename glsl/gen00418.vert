#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorld[3];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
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
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
layout(location = 5) in vec4 a_texcoord1;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0028 = vec4(1.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r5 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r0.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r0.w = (vec4(dot(r0.xyz, r0.xyz))).w;
    r0.w = (inversesqrt(r0.wwww)).x;
    r0.xyz = ((r0.xyzw) * (r0.wwww)).xyz;
    r1.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r1.w = (c_0028.xxxx).x;
    r2.xyz = ((grCameraPosition.xyzw) + (-r1.xyzw)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r3.x = (vec4(dot(r2.xyz, r0.xyz))).x;
    r4.xyzw = (grLightAmbient.xyzw).xyzw;
    r7.xyzw = ((grLightPtPos0.xyzw) + (-r1.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r0.xyz, r7.xyz))).xyzw;
    r6.xyzw = ((r6.xyzw) * (r3.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse0.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r4.xyzw = ((r6.xyzw) * (grLightPtDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos1.xyzw) + (-r1.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r0.xyz, r7.xyz))).xyzw;
    r6.xyzw = ((r6.xyzw) * (r3.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse1.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r4.xyzw = ((r6.xyzw) * (grLightPtDiffuse1.xyzw) + (r4.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos2.xyzw) + (-r1.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r0.xyz, r7.xyz))).xyzw;
    r6.xyzw = ((r6.xyzw) * (r3.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse2.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r4.xyzw = ((r6.xyzw) * (grLightPtDiffuse2.xyzw) + (r4.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos3.xyzw) + (-r1.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r0.xyz, r7.xyz))).xyzw;
    r6.xyzw = ((r6.xyzw) * (r3.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse3.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r4.xyzw = ((r6.xyzw) * (grLightPtDiffuse3.xyzw) + (r4.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos4.xyzw) + (-r1.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r0.xyz, r7.xyz))).xyzw;
    r6.xyzw = ((r6.xyzw) * (r3.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos4.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse4.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r4.xyzw = ((r6.xyzw) * (grLightPtDiffuse4.xyzw) + (r4.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos5.xyzw) + (-r1.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r0.xyz, r7.xyz))).xyzw;
    r6.xyzw = ((r6.xyzw) * (r3.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos5.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse5.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r4.xyzw = ((r6.xyzw) * (grLightPtDiffuse5.xyzw) + (r4.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos6.xyzw) + (-r1.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r0.xyz, r7.xyz))).xyzw;
    r6.xyzw = ((r6.xyzw) * (r3.xxxx)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos6.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse6.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r4.xyzw = ((r6.xyzw) * (grLightPtDiffuse6.xyzw) + (r4.xyzw)).xyzw;
    v_output1.xyz = (r4.xyzw).xyz;
    v_output1.w = (c_0028.xxxx).x;
    r5.z = (vec4(dot(r1.xyzw, grView[2].xyzw))).z;
    r4.x = ((-r5.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r4.y = ((-r1.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r4.w = (c_0028.xxxx).x;
    r4.z = ((-r5.zzzz) * (grHazeHeight.yyyy) + (r4.wwww)).x;
    r4.x = (min(r4.xxxx, r4.yyyy)).x;
    v_fog.xyzw = (max(r4.xxxx, r4.zzzz)).xyzw;
}
