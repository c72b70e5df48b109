#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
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
uniform vec4 grView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_texcoord0;
out vec4 v_output1;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0022 = vec4(768.000000, 1.000000, 0.000000, 0.500000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r7 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0022.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r1.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r1.w = (c_0022.yyyy).x;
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
    r5.xyzw = (grLightAmbient.xyzw).xyzw;
    r6.x = (vec4(dot(r2.xyz, -grLightDirDir1.xyz))).x;
    r6.x = ((r6.xxxx) * (c_0022.wwww) + (c_0022.wwww)).x;
    r6.x = ((r6.xxxx) * (r6.xxxx)).x;
    r6.x = ((r6.xxxx) * (r4.xxxx)).x;
    r5.xyzw = ((r6.xxxx) * (grLightDirDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    r6.x = (vec4(dot(r2.xyz, -grLightDirDir2.xyz))).x;
    r6.x = ((r6.xxxx) * (c_0022.wwww) + (c_0022.wwww)).x;
    r6.x = ((r6.xxxx) * (r6.xxxx)).x;
    r6.x = ((r6.xxxx) * (r4.xxxx)).x;
    r5.xyzw = ((r6.xxxx) * (grLightDirDiffuse2.xyzw) + (r5.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos0.xyzw) + (-r1.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r2.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r4.xxxx)).xyzw;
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
    r7.xyzw = (vec4(dot(r2.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r4.xxxx)).xyzw;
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
    r7.xyzw = (vec4(dot(r2.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r4.xxxx)).xyzw;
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
    r7.xyzw = (vec4(dot(r2.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r4.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse3.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r5.xyzw = ((r7.xyzw) * (grLightPtDiffuse3.xyzw) + (r5.xyzw)).xyzw;
    v_output1.xyz = (r5.xyzw).xyz;
    v_output1.w = (c_0022.yyyy).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r5.yzw = (1.0/(r0.wwww)).yzw;
    r5.x = ((r0.zzzz) * (r5.yyyy)).x;
    v_texcoord1.xy = (r5.xyzw).xy;
    r5.z = (vec4(dot(r1.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r5.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
