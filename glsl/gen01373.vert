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

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0022 = vec4(2.000000, -1.000000, 0.000000, 1.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r10 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r8 = vec4(0.0);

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
    r4.xyzw = (c_0022.zzzz).xyzw;
    r5.xyzw = (grLightAmbient.xyzw).xyzw;
    r6.xyz = ((r2.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir0.xyz))).x;
    r7.x = (max(r7.xxxx, c_0022.zzzz)).x;
    r4.xyzw = ((r7.xxxx) * (grLightDirDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir1.xyz))).x;
    r7.x = (max(r7.xxxx, c_0022.zzzz)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir2.xyz))).x;
    r7.x = (max(r7.xxxx, c_0022.zzzz)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse2.xyzw) + (r5.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir3.xyz))).x;
    r7.x = (max(r7.xxxx, c_0022.zzzz)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse3.xyzw) + (r5.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir4.xyz))).x;
    r7.x = (max(r7.xxxx, c_0022.zzzz)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse4.xyzw) + (r5.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir5.xyz))).x;
    r7.x = (max(r7.xxxx, c_0022.zzzz)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse5.xyzw) + (r5.xyzw)).xyzw;
    r7.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r7.w = (c_0022.wwww).x;
    r10.xyzw = ((grLightPtPos0.xyzw) + (-r7.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r6.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0022.zzzz)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse0.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r5.xyzw = ((r9.xyzw) * (grLightPtDiffuse0.xyzw) + (r5.xyzw)).xyzw;
    r8.xyzw = (min(r5.xyzw, c_0022.zzzz)).xyzw;
    v_output0.xyzw = ((r4.xyzw) + (r8.xyzw)).xyzw;
    v_output1.xyz = (r5.xyzw).xyz;
    v_output1.w = (c_0022.wwww).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r4.yzw = (1.0/(r3.wwww)).yzw;
    r4.x = ((r3.zzzz) * (r4.yyyy)).x;
    v_texcoord1.xy = (r4.xyzw).xy;
    v_fog = vec4(0.0);
}
