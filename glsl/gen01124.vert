#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[6];
uniform vec4 grViewProj[4];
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
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_tangent;
layout(location = 4) in vec4 a_binormal;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0020 = vec4(768.000000, 2.000000, -1.000000, 1.000000);
    vec4 c_0021 = vec4(0.000000, 0.500000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r10 = vec4(0.0);
    vec4 r12 = vec4(0.0);
    vec4 r11 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0020.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0020.yyyy) + (c_0020.zzzz)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0020.yyyy) + (c_0020.zzzz)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0020.yyyy) + (c_0020.zzzz)).xyzw;
    r4.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r4.w = (c_0020.wwww).x;
    r3.xyzw = ((r4.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r3.xyzw).xyzw;
    r5.xyz = ((r2.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r6.xyz = ((grCameraPosition.xyzw) + (-r4.xyzw)).xyz;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r7.x = (vec4(dot(r6.xyz, r5.xyz))).x;
    r8.xyzw = (c_0021.xxxx).xyzw;
    r9.xyzw = (grLightAmbient.xyzw).xyzw;
    r10.x = (vec4(dot(r5.xyz, -grLightDirDir0.xyz))).x;
    r10.x = ((r10.xxxx) * (c_0021.yyyy) + (c_0021.yyyy)).x;
    r10.x = ((r10.xxxx) * (r10.xxxx)).x;
    r10.x = ((r10.xxxx) * (r7.xxxx)).x;
    r8.xyzw = ((r10.xxxx) * (grLightDirDiffuse0.xyzw) + (r8.xyzw)).xyzw;
    r10.x = (vec4(dot(r5.xyz, -grLightDirDir1.xyz))).x;
    r10.x = ((r10.xxxx) * (c_0021.yyyy) + (c_0021.yyyy)).x;
    r10.x = ((r10.xxxx) * (r10.xxxx)).x;
    r10.x = ((r10.xxxx) * (r7.xxxx)).x;
    r9.xyzw = ((r10.xxxx) * (grLightDirDiffuse1.xyzw) + (r9.xyzw)).xyzw;
    r10.x = (vec4(dot(r5.xyz, -grLightDirDir2.xyz))).x;
    r10.x = ((r10.xxxx) * (c_0021.yyyy) + (c_0021.yyyy)).x;
    r10.x = ((r10.xxxx) * (r10.xxxx)).x;
    r10.x = ((r10.xxxx) * (r7.xxxx)).x;
    r9.xyzw = ((r10.xxxx) * (grLightDirDiffuse2.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos0.xyzw) + (-r4.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r5.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse0.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse0.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos1.xyzw) + (-r4.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r5.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse1.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse1.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos2.xyzw) + (-r4.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r5.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse2.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse2.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos3.xyzw) + (-r4.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r5.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse3.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse3.xyzw) + (r9.xyzw)).xyzw;
    r10.xyzw = (min(r9.xyzw, c_0021.xxxx)).xyzw;
    r10.xyzw = ((r8.xyzw) + (r10.xyzw)).xyzw;
    v_output0.xyzw = ((r10.xyzw) * (c_0021.yyyy)).xyzw;
    v_output1.xyz = ((r9.xyzw) * (c_0021.yyyy)).xyz;
    v_output1.w = (c_0020.wwww).x;
    v_texcoord0.xy = (c_0021.xxxx).xy;
    r8.yzw = (1.0/(r3.wwww)).yzw;
    r8.x = ((r3.zzzz) * (r8.yyyy)).x;
    v_texcoord1.xy = (r8.xyzw).xy;
    v_fog = vec4(0.0);
}
