#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorld[3];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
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

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_texcoord1;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0023 = vec4(1.000000, 0.000000, 0.500000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r8 = vec4(0.0);

    r0.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r0.xyzw).xyzw;
    r1.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r1.w = (vec4(dot(r1.xyz, r1.xyz))).w;
    r1.w = (inversesqrt(r1.wwww)).x;
    r1.xyz = ((r1.xyzw) * (r1.wwww)).xyz;
    r2.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r2.w = (c_0023.xxxx).x;
    r3.xyz = ((grCameraPosition.xyzw) + (-r2.xyzw)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r4.x = (vec4(dot(r3.xyz, r1.xyz))).x;
    r5.xyzw = (c_0023.yyyy).xyzw;
    r6.xyzw = (grLightAmbient.xyzw).xyzw;
    r7.x = (vec4(dot(r1.xyz, -grLightDirDir0.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0023.zzzz) + (c_0023.zzzz)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse0.xyzw) + (r5.xyzw)).xyzw;
    r7.x = (vec4(dot(r1.xyz, -grLightDirDir1.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0023.zzzz) + (c_0023.zzzz)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r6.xyzw = ((r7.xxxx) * (grLightDirDiffuse1.xyzw) + (r6.xyzw)).xyzw;
    r7.x = (vec4(dot(r1.xyz, -grLightDirDir2.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0023.zzzz) + (c_0023.zzzz)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r6.xyzw = ((r7.xxxx) * (grLightDirDiffuse2.xyzw) + (r6.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos0.xyzw) + (-r2.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r1.xyz, r9.xyz))).xyzw;
    r8.xyzw = ((r8.xyzw) * (r4.xxxx)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse0.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r6.xyzw = ((r8.xyzw) * (grLightPtDiffuse0.xyzw) + (r6.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos1.xyzw) + (-r2.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r1.xyz, r9.xyz))).xyzw;
    r8.xyzw = ((r8.xyzw) * (r4.xxxx)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse1.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r6.xyzw = ((r8.xyzw) * (grLightPtDiffuse1.xyzw) + (r6.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos2.xyzw) + (-r2.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r1.xyz, r9.xyz))).xyzw;
    r8.xyzw = ((r8.xyzw) * (r4.xxxx)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse2.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r6.xyzw = ((r8.xyzw) * (grLightPtDiffuse2.xyzw) + (r6.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos3.xyzw) + (-r2.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r1.xyz, r9.xyz))).xyzw;
    r8.xyzw = ((r8.xyzw) * (r4.xxxx)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse3.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r6.xyzw = ((r8.xyzw) * (grLightPtDiffuse3.xyzw) + (r6.xyzw)).xyzw;
    r7.xyzw = (min(r6.xyzw, c_0023.yyyy)).xyzw;
    r7.xyzw = ((r5.xyzw) + (r7.xyzw)).xyzw;
    v_output0.xyzw = ((r7.xyzw) * (c_0023.zzzz)).xyzw;
    v_output1.xyz = ((r6.xyzw) * (c_0023.zzzz)).xyz;
    v_output1.w = (c_0023.xxxx).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r5.yzw = (1.0/(r0.wwww)).yzw;
    r5.x = ((r0.zzzz) * (r5.yyyy)).x;
    v_texcoord1.xy = (r5.xyzw).xy;
    v_fog = vec4(0.0);
}
