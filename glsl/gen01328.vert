#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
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
uniform vec4 grView[3];
uniform vec4 grHazeParams;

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

    vec4 c_0023 = vec4(768.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r6 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0023.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r1.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r1.w = (c_0023.yyyy).x;
    r0.xyzw = ((r1.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r0.xyzw).xyzw;
    r2.xyzw = (c_0023.zzzz).xyzw;
    r3.xyzw = (grLightAmbient.xyzw).xyzw;
    r4.xyz = ((a_normal.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r4.w = (vec4(dot(r4.xyz, r4.xyz))).w;
    r4.w = (inversesqrt(r4.wwww)).x;
    r4.xyz = ((r4.xyzw) * (r4.wwww)).xyz;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir0.xyz))).x;
    r5.x = (max(r5.xxxx, c_0023.zzzz)).x;
    r2.xyzw = ((r5.xxxx) * (grLightDirDiffuse0.xyzw) + (r2.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir1.xyz))).x;
    r5.x = (max(r5.xxxx, c_0023.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse1.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir2.xyz))).x;
    r5.x = (max(r5.xxxx, c_0023.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse2.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir3.xyz))).x;
    r5.x = (max(r5.xxxx, c_0023.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse3.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir4.xyz))).x;
    r5.x = (max(r5.xxxx, c_0023.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse4.xyzw) + (r3.xyzw)).xyzw;
    r5.x = (vec4(dot(r4.xyz, -grLightDirDir5.xyz))).x;
    r5.x = (max(r5.xxxx, c_0023.zzzz)).x;
    r3.xyzw = ((r5.xxxx) * (grLightDirDiffuse5.xyzw) + (r3.xyzw)).xyzw;
    r7.xyzw = ((grLightPtPos0.xyzw) + (-r1.xyzw)).xyzw;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r6.xyzw = (vec4(dot(r4.xyz, r7.xyz))).xyzw;
    r6.xyzw = (max(r6.xyzw, c_0023.zzzz)).xyzw;
    r6.xyzw = ((r6.xyzw) * (r7.wwww)).xyzw;
    r7.w = (1.0/(r7.wwww)).x;
    r6.xyzw = ((r6.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r5.x = (vec4(lessThan(r7.wwww, grLightPtDiffuse0.wwww))).x;
    r6.xyzw = ((r6.xyzw) * (r5.xxxx)).xyzw;
    r3.xyzw = ((r6.xyzw) * (grLightPtDiffuse0.xyzw) + (r3.xyzw)).xyzw;
    r5.xyzw = (min(r3.xyzw, c_0023.zzzz)).xyzw;
    v_output0.xyzw = ((r2.xyzw) + (r5.xyzw)).xyzw;
    v_output1.xyz = (r3.xyzw).xyz;
    v_output1.w = (c_0023.yyyy).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r2.yzw = (1.0/(r0.wwww)).yzw;
    r2.x = ((r0.zzzz) * (r2.yyyy)).x;
    v_texcoord1.xy = (r2.xyzw).xy;
    r2.z = (vec4(dot(r1.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r2.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
