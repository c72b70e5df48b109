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

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0022 = vec4(2.000000, -1.000000, 0.000000, 1.000000);
    vec4 c_0023 = vec4(0.500000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r7 = vec4(0.0);

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0022.xxxx) + (c_0022.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0022.xxxx) + (c_0022.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0022.xxxx) + (c_0022.yyyy)).xyzw;
    r3.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r3.xyzw).xyzw;
    r4.xyzw = (grLightAmbient.xyzw).xyzw;
    r5.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r5.w = (c_0022.wwww).x;
    r6.xyz = ((r2.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r9.xyzw = ((grLightPtPos0.xyzw) + (-r5.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r6.xyz, r9.xyz))).xyzw;
    r8.xyzw = (max(r8.xyzw, c_0022.zzzz)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse0.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r4.xyzw = ((r8.xyzw) * (grLightPtDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos1.xyzw) + (-r5.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r6.xyz, r9.xyz))).xyzw;
    r8.xyzw = (max(r8.xyzw, c_0022.zzzz)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse1.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r4.xyzw = ((r8.xyzw) * (grLightPtDiffuse1.xyzw) + (r4.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos2.xyzw) + (-r5.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r6.xyz, r9.xyz))).xyzw;
    r8.xyzw = (max(r8.xyzw, c_0022.zzzz)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse2.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r4.xyzw = ((r8.xyzw) * (grLightPtDiffuse2.xyzw) + (r4.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos3.xyzw) + (-r5.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r6.xyz, r9.xyz))).xyzw;
    r8.xyzw = (max(r8.xyzw, c_0022.zzzz)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse3.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r4.xyzw = ((r8.xyzw) * (grLightPtDiffuse3.xyzw) + (r4.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos4.xyzw) + (-r5.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r6.xyz, r9.xyz))).xyzw;
    r8.xyzw = (max(r8.xyzw, c_0022.zzzz)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos4.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse4.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r4.xyzw = ((r8.xyzw) * (grLightPtDiffuse4.xyzw) + (r4.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos5.xyzw) + (-r5.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r6.xyz, r9.xyz))).xyzw;
    r8.xyzw = (max(r8.xyzw, c_0022.zzzz)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos5.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse5.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r4.xyzw = ((r8.xyzw) * (grLightPtDiffuse5.xyzw) + (r4.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos6.xyzw) + (-r5.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r6.xyz, r9.xyz))).xyzw;
    r8.xyzw = (max(r8.xyzw, c_0022.zzzz)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos6.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse6.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r4.xyzw = ((r8.xyzw) * (grLightPtDiffuse6.xyzw) + (r4.xyzw)).xyzw;
    v_output0.xyz = ((r4.xyzw) * (c_0023.xxxx)).xyz;
    v_output0.w = (c_0022.wwww).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r4.yzw = (1.0/(r3.wwww)).yzw;
    r4.x = ((r3.zzzz) * (r4.yyyy)).x;
    v_texcoord1.xy = (r4.xyzw).xy;
    v_fog = vec4(0.0);
}
