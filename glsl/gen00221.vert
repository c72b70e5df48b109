#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[6];
uniform vec4 grViewProj[4];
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

    vec4 c_0024 = vec4(768.000000, 2.000000, -1.000000, 1.000000);
    vec4 c_0025 = vec4(0.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r10 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r8 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0024.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0024.yyyy) + (c_0024.zzzz)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0024.yyyy) + (c_0024.zzzz)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0024.yyyy) + (c_0024.zzzz)).xyzw;
    r4.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r4.w = (c_0024.wwww).x;
    r3.xyzw = ((r4.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r3.xyzw).xyzw;
    r5.xyzw = (c_0025.xxxx).xyzw;
    r6.xyzw = (grLightAmbient.xyzw).xyzw;
    r7.xyz = ((r2.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r7.w = (vec4(dot(r7.xyz, r7.xyz))).w;
    r7.w = (inversesqrt(r7.wwww)).x;
    r7.xyz = ((r7.xyzw) * (r7.wwww)).xyz;
    r10.xyzw = ((grLightPtPos0.xyzw) + (-r4.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r7.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0025.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse0.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r6.xyzw = ((r9.xyzw) * (grLightPtDiffuse0.xyzw) + (r6.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos1.xyzw) + (-r4.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r7.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0025.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse1.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r6.xyzw = ((r9.xyzw) * (grLightPtDiffuse1.xyzw) + (r6.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos2.xyzw) + (-r4.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r7.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0025.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse2.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r6.xyzw = ((r9.xyzw) * (grLightPtDiffuse2.xyzw) + (r6.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos3.xyzw) + (-r4.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r7.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0025.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse3.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r6.xyzw = ((r9.xyzw) * (grLightPtDiffuse3.xyzw) + (r6.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos4.xyzw) + (-r4.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r7.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0025.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos4.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse4.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r6.xyzw = ((r9.xyzw) * (grLightPtDiffuse4.xyzw) + (r6.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos5.xyzw) + (-r4.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r7.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0025.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos5.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse5.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r6.xyzw = ((r9.xyzw) * (grLightPtDiffuse5.xyzw) + (r6.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos6.xyzw) + (-r4.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r7.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0025.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos6.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse6.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r6.xyzw = ((r9.xyzw) * (grLightPtDiffuse6.xyzw) + (r6.xyzw)).xyzw;
    r8.xyzw = (min(r6.xyzw, c_0025.xxxx)).xyzw;
    v_output0.xyzw = ((r5.xyzw) + (r8.xyzw)).xyzw;
    v_output1.xyz = (r6.xyzw).xyz;
    v_output1.w = (c_0024.wwww).x;
    v_texcoord0.xy = (c_0025.xxxx).xy;
    r5.yzw = (1.0/(r3.wwww)).yzw;
    r5.x = ((r3.zzzz) * (r5.yyyy)).x;
    v_texcoord1.xy = (r5.xyzw).xy;
    r6.z = (vec4(dot(r4.xyzw, grView[2].xyzw))).z;
    r5.x = ((-r6.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r5.y = ((-r4.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r5.w = (c_0024.wwww).x;
    r5.z = ((-r6.zzzz) * (grHazeHeight.yyyy) + (r5.wwww)).x;
    r5.x = (min(r5.xxxx, r5.yyyy)).x;
    v_fog.xyzw = (max(r5.xxxx, r5.zzzz)).xyzw;
}
