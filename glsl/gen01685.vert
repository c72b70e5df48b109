#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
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
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0020 = vec4(768.000000, 1.000000, 0.000000, 0.500000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r8 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0020.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r1.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r1.w = (c_0020.yyyy).x;
    r0.xyzw = ((r1.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r0.xyzw).xyzw;
    r2.xyz = ((a_normal.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r3.xyz = ((grCameraPosition.xyzw) + (-r1.xyzw)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r4.x = (vec4(dot(r3.xyz, r2.xyz))).x;
    r5.xyzw = (c_0020.zzzz).xyzw;
    r6.xyzw = (grLightAmbient.xyzw).xyzw;
    r7.x = (vec4(dot(r2.xyz, -grLightDirDir0.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0020.wwww) + (c_0020.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse0.xyzw) + (r5.xyzw)).xyzw;
    r7.x = (vec4(dot(r2.xyz, -grLightDirDir1.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0020.wwww) + (c_0020.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r6.xyzw = ((r7.xxxx) * (grLightDirDiffuse1.xyzw) + (r6.xyzw)).xyzw;
    r7.x = (vec4(dot(r2.xyz, -grLightDirDir2.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0020.wwww) + (c_0020.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r6.xyzw = ((r7.xxxx) * (grLightDirDiffuse2.xyzw) + (r6.xyzw)).xyzw;
    r7.x = (vec4(dot(r2.xyz, -grLightDirDir3.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0020.wwww) + (c_0020.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r6.xyzw = ((r7.xxxx) * (grLightDirDiffuse3.xyzw) + (r6.xyzw)).xyzw;
    r7.x = (vec4(dot(r2.xyz, -grLightDirDir4.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0020.wwww) + (c_0020.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r6.xyzw = ((r7.xxxx) * (grLightDirDiffuse4.xyzw) + (r6.xyzw)).xyzw;
    r7.x = (vec4(dot(r2.xyz, -grLightDirDir5.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0020.wwww) + (c_0020.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = ((r7.xxxx) * (r4.xxxx)).x;
    r6.xyzw = ((r7.xxxx) * (grLightDirDiffuse5.xyzw) + (r6.xyzw)).xyzw;
    r9.xyzw = ((grLightPtPos0.xyzw) + (-r1.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r2.xyz, r9.xyz))).xyzw;
    r8.xyzw = ((r8.xyzw) * (r4.xxxx)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse0.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r6.xyzw = ((r8.xyzw) * (grLightPtDiffuse0.xyzw) + (r6.xyzw)).xyzw;
    r7.xyzw = (min(r6.xyzw, c_0020.zzzz)).xyzw;
    r7.xyzw = ((r5.xyzw) + (r7.xyzw)).xyzw;
    v_output0.xyzw = ((r7.xyzw) * (c_0020.wwww)).xyzw;
    v_output1.xyz = ((r6.xyzw) * (c_0020.wwww)).xyz;
    v_output1.w = (c_0020.yyyy).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r5.yzw = (1.0/(r0.wwww)).yzw;
    r5.x = ((r0.zzzz) * (r5.yyyy)).x;
    v_texcoord1.xy = (r5.xyzw).xy;
    v_fog = vec4(0.0);
}
