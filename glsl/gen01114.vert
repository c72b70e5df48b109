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

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0017 = vec4(1.000000, 0.000000, 0.500000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r6 = vec4(0.0);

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
    r1.w = (c_0017.xxxx).x;
    r2.xyz = ((grCameraPosition.xyzw) + (-r1.xyzw)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r3.x = (vec4(dot(r2.xyz, r0.xyz))).x;
    r4.xyzw = (c_0017.yyyy).xyzw;
    r5.xyzw = (grLightAmbient.xyzw).xyzw;
    r8.xyzw = ((grLightPtPos0.xyzw) + (-r1.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r0.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r3.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse0.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r5.xyzw = ((r7.xyzw) * (grLightPtDiffuse0.xyzw) + (r5.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos1.xyzw) + (-r1.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r0.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r3.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse1.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r5.xyzw = ((r7.xyzw) * (grLightPtDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos2.xyzw) + (-r1.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r0.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r3.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse2.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r5.xyzw = ((r7.xyzw) * (grLightPtDiffuse2.xyzw) + (r5.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos3.xyzw) + (-r1.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r0.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r3.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse3.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r5.xyzw = ((r7.xyzw) * (grLightPtDiffuse3.xyzw) + (r5.xyzw)).xyzw;
    r6.xyzw = (min(r5.xyzw, c_0017.yyyy)).xyzw;
    r6.xyzw = ((r4.xyzw) + (r6.xyzw)).xyzw;
    v_output0.xyzw = ((r6.xyzw) * (c_0017.zzzz)).xyzw;
    v_output1.xyz = ((r5.xyzw) * (c_0017.zzzz)).xyz;
    v_output1.w = (c_0017.xxxx).x;
    v_fog = vec4(0.0);
}
