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
uniform vec4 grHazeHeight;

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

    vec4 c_0027 = vec4(2.000000, -1.000000, 0.000000, 0.500000);
    vec4 c_0028 = vec4(1.000000, 0.000000, 0.000000, 0.000000);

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

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0027.xxxx) + (c_0027.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0027.xxxx) + (c_0027.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0027.xxxx) + (c_0027.yyyy)).xyzw;
    r3.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r3.xyzw).xyzw;
    r4.xyzw = (c_0027.zzzz).xyzw;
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
    r7.x = ((r7.xxxx) * (c_0027.wwww) + (c_0027.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = (max(r7.xxxx, c_0027.zzzz)).x;
    r4.xyzw = ((r7.xxxx) * (grLightDirDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir1.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0027.wwww) + (c_0027.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = (max(r7.xxxx, c_0027.zzzz)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir2.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0027.wwww) + (c_0027.wwww)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = (max(r7.xxxx, c_0027.zzzz)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse2.xyzw) + (r5.xyzw)).xyzw;
    r7.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r7.w = (c_0028.xxxx).x;
    r10.xyzw = ((grLightPtPos0.xyzw) + (-r7.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r6.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0027.zzzz)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse0.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r5.xyzw = ((r9.xyzw) * (grLightPtDiffuse0.xyzw) + (r5.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos1.xyzw) + (-r7.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r6.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0027.zzzz)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse1.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r5.xyzw = ((r9.xyzw) * (grLightPtDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos2.xyzw) + (-r7.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r6.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0027.zzzz)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse2.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r5.xyzw = ((r9.xyzw) * (grLightPtDiffuse2.xyzw) + (r5.xyzw)).xyzw;
    r10.xyzw = ((grLightPtPos3.xyzw) + (-r7.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r6.xyz, r10.xyz))).xyzw;
    r9.xyzw = (max(r9.xyzw, c_0027.zzzz)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse3.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r5.xyzw = ((r9.xyzw) * (grLightPtDiffuse3.xyzw) + (r5.xyzw)).xyzw;
    r8.xyzw = (min(r5.xyzw, c_0027.zzzz)).xyzw;
    r8.xyzw = ((r4.xyzw) + (r8.xyzw)).xyzw;
    v_output0.xyzw = ((r8.xyzw) * (c_0027.wwww)).xyzw;
    v_output1.xyz = ((r5.xyzw) * (c_0027.wwww)).xyz;
    v_output1.w = (c_0028.xxxx).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r4.yzw = (1.0/(r3.wwww)).yzw;
    r4.x = ((r3.zzzz) * (r4.yyyy)).x;
    v_texcoord1.xy = (r4.xyzw).xy;
    r5.z = (vec4(dot(r7.xyzw, grView[2].xyzw))).z;
    r4.x = ((-r5.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r4.y = ((-r7.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r4.w = (c_0028.xxxx).x;
    r4.z = ((-r5.zzzz) * (grHazeHeight.yyyy) + (r4.wwww)).x;
    r4.x = (min(r4.xxxx, r4.yyyy)).x;
    v_fog.xyzw = (max(r4.xxxx, r4.zzzz)).xyzw;
}
