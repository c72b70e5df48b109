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
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_fog;

void main () {

    vec4 c_0026 = vec4(2.000000, -1.000000, 0.000000, 1.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r6 = vec4(0.0);

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0026.xxxx) + (c_0026.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0026.xxxx) + (c_0026.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0026.xxxx) + (c_0026.yyyy)).xyzw;
    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r3.xyzw = (grLightAmbient.xyzw).xyzw;
    r4.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r4.w = (c_0026.wwww).x;
    r5.xyz = ((r2.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r8.xyzw = ((grLightPtPos0.xyzw) + (-r4.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r5.xyz, r8.xyz))).xyzw;
    r7.xyzw = (max(r7.xyzw, c_0026.zzzz)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse0.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r3.xyzw = ((r7.xyzw) * (grLightPtDiffuse0.xyzw) + (r3.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos1.xyzw) + (-r4.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r5.xyz, r8.xyz))).xyzw;
    r7.xyzw = (max(r7.xyzw, c_0026.zzzz)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse1.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r3.xyzw = ((r7.xyzw) * (grLightPtDiffuse1.xyzw) + (r3.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos2.xyzw) + (-r4.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r5.xyz, r8.xyz))).xyzw;
    r7.xyzw = (max(r7.xyzw, c_0026.zzzz)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse2.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r3.xyzw = ((r7.xyzw) * (grLightPtDiffuse2.xyzw) + (r3.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos3.xyzw) + (-r4.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r5.xyz, r8.xyz))).xyzw;
    r7.xyzw = (max(r7.xyzw, c_0026.zzzz)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse3.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r3.xyzw = ((r7.xyzw) * (grLightPtDiffuse3.xyzw) + (r3.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos4.xyzw) + (-r4.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r5.xyz, r8.xyz))).xyzw;
    r7.xyzw = (max(r7.xyzw, c_0026.zzzz)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos4.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse4.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r3.xyzw = ((r7.xyzw) * (grLightPtDiffuse4.xyzw) + (r3.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos5.xyzw) + (-r4.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r5.xyz, r8.xyz))).xyzw;
    r7.xyzw = (max(r7.xyzw, c_0026.zzzz)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos5.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse5.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r3.xyzw = ((r7.xyzw) * (grLightPtDiffuse5.xyzw) + (r3.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos6.xyzw) + (-r4.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r5.xyz, r8.xyz))).xyzw;
    r7.xyzw = (max(r7.xyzw, c_0026.zzzz)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos6.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse6.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r3.xyzw = ((r7.xyzw) * (grLightPtDiffuse6.xyzw) + (r3.xyzw)).xyzw;
    v_output0.xyz = (r3.xyzw).xyz;
    v_output0.w = (c_0026.wwww).x;
    r3.z = (vec4(dot(r4.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r3.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
