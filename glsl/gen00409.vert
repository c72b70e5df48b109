#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[6];
uniform vec4 grViewProj[4];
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
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0025 = vec4(768.000000, 2.000000, -1.000000, 1.000000);
    vec4 c_0026 = vec4(0.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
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

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0025.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0025.yyyy) + (c_0025.zzzz)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0025.yyyy) + (c_0025.zzzz)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0025.yyyy) + (c_0025.zzzz)).xyzw;
    r3.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r3.w = (c_0025.wwww).x;
    gl_Position.xyzw = ((r3.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r4.xyz = ((r2.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r4.w = (vec4(dot(r4.xyz, r4.xyz))).w;
    r4.w = (inversesqrt(r4.wwww)).x;
    r4.xyz = ((r4.xyzw) * (r4.wwww)).xyz;
    r5.xyz = ((grCameraPosition.xyzw) + (-r3.xyzw)).xyz;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r6.x = (vec4(dot(r5.xyz, r4.xyz))).x;
    r7.xyzw = (grLightAmbient.xyzw).xyzw;
    r10.xyzw = ((grLightPtPos0.xyzw) + (-r3.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r4.xyz, r10.xyz))).xyzw;
    r9.xyzw = ((r9.xyzw) * (r6.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse0.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r7.xyzw = ((r9.xyzw) * (grLightPtDiffuse0.xyzw) + (r7.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos1.xyzw) + (-r3.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r4.xyz, r10.xyz))).xyzw;
    r9.xyzw = ((r9.xyzw) * (r6.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse1.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r7.xyzw = ((r9.xyzw) * (grLightPtDiffuse1.xyzw) + (r7.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos2.xyzw) + (-r3.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r4.xyz, r10.xyz))).xyzw;
    r9.xyzw = ((r9.xyzw) * (r6.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse2.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r7.xyzw = ((r9.xyzw) * (grLightPtDiffuse2.xyzw) + (r7.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos3.xyzw) + (-r3.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r4.xyz, r10.xyz))).xyzw;
    r9.xyzw = ((r9.xyzw) * (r6.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse3.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r7.xyzw = ((r9.xyzw) * (grLightPtDiffuse3.xyzw) + (r7.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos4.xyzw) + (-r3.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r4.xyz, r10.xyz))).xyzw;
    r9.xyzw = ((r9.xyzw) * (r6.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos4.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse4.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r7.xyzw = ((r9.xyzw) * (grLightPtDiffuse4.xyzw) + (r7.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos5.xyzw) + (-r3.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r4.xyz, r10.xyz))).xyzw;
    r9.xyzw = ((r9.xyzw) * (r6.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos5.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse5.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r7.xyzw = ((r9.xyzw) * (grLightPtDiffuse5.xyzw) + (r7.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos6.xyzw) + (-r3.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r4.xyz, r10.xyz))).xyzw;
    r9.xyzw = ((r9.xyzw) * (r6.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos6.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse6.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r7.xyzw = ((r9.xyzw) * (grLightPtDiffuse6.xyzw) + (r7.xyzw)).xyzw;
    v_output1.xyz = (r7.xyzw).xyz;
    v_output1.w = (c_0025.wwww).x;
    r8.z = (vec4(dot(r3.xyzw, grView[2].xyzw))).z;
    r7.x = ((-r8.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r7.y = ((-r3.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r7.w = (c_0025.wwww).x;
    r7.z = ((-r8.zzzz) * (grHazeHeight.yyyy) + (r7.wwww)).x;
    r7.x = (min(r7.xxxx, r7.yyyy)).x;
    v_fog.xyzw = (max(r7.xxxx, r7.zzzz)).xyzw;
}
