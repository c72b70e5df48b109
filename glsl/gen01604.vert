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
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0027 = vec4(2.000000, -1.000000, 0.000000, 1.000000);
    vec4 c_0028 = vec4(0.500000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r7 = vec4(0.0);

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
    r4.xyzw = (grLightAmbient.xyzw).xyzw;
    r5.xyz = ((r2.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r6.x = (vec4(dot(r5.xyz, -grLightDirDir0.xyz))).x;
    r6.x = (max(r6.xxxx, c_0027.zzzz)).x;
    r4.xyzw = ((r6.xxxx) * (grLightDirDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    r6.x = (vec4(dot(r5.xyz, -grLightDirDir1.xyz))).x;
    r6.x = (max(r6.xxxx, c_0027.zzzz)).x;
    r4.xyzw = ((r6.xxxx) * (grLightDirDiffuse1.xyzw) + (r4.xyzw)).xyzw;
    r6.x = (vec4(dot(r5.xyz, -grLightDirDir2.xyz))).x;
    r6.x = (max(r6.xxxx, c_0027.zzzz)).x;
    r4.xyzw = ((r6.xxxx) * (grLightDirDiffuse2.xyzw) + (r4.xyzw)).xyzw;
    r6.x = (vec4(dot(r5.xyz, -grLightDirDir3.xyz))).x;
    r6.x = (max(r6.xxxx, c_0027.zzzz)).x;
    r4.xyzw = ((r6.xxxx) * (grLightDirDiffuse3.xyzw) + (r4.xyzw)).xyzw;
    r6.x = (vec4(dot(r5.xyz, -grLightDirDir4.xyz))).x;
    r6.x = (max(r6.xxxx, c_0027.zzzz)).x;
    r4.xyzw = ((r6.xxxx) * (grLightDirDiffuse4.xyzw) + (r4.xyzw)).xyzw;
    r6.x = (vec4(dot(r5.xyz, -grLightDirDir5.xyz))).x;
    r6.x = (max(r6.xxxx, c_0027.zzzz)).x;
    r4.xyzw = ((r6.xxxx) * (grLightDirDiffuse5.xyzw) + (r4.xyzw)).xyzw;
    r6.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r6.w = (c_0027.wwww).x;
    r9.xyzw = ((grLightPtPos0.xyzw) + (-r6.xyzw)).xyzw;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r8.xyzw = (vec4(dot(r5.xyz, r9.xyz))).xyzw;
    r8.xyzw = (max(r8.xyzw, c_0027.zzzz)).xyzw;
    r8.xyzw = ((r8.xyzw) * (r9.wwww)).xyzw;
    r9.w = (1.0/(r9.wwww)).x;
    r8.xyzw = ((r8.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r7.x = (vec4(lessThan(r9.wwww, grLightPtDiffuse0.wwww))).x;
    r8.xyzw = ((r8.xyzw) * (r7.xxxx)).xyzw;
    r4.xyzw = ((r8.xyzw) * (grLightPtDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    v_output0.xyz = ((r4.xyzw) * (c_0028.xxxx)).xyz;
    v_output0.w = (c_0027.wwww).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r4.yzw = (1.0/(r3.wwww)).yzw;
    r4.x = ((r3.zzzz) * (r4.yyyy)).x;
    v_texcoord1.xy = (r4.xyzw).xy;
    r7.z = (vec4(dot(r6.xyzw, grView[2].xyzw))).z;
    r4.x = ((-r7.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r4.y = ((-r6.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r4.w = (c_0027.wwww).x;
    r4.z = ((-r7.zzzz) * (grHazeHeight.yyyy) + (r4.wwww)).x;
    r4.x = (min(r4.xxxx, r4.yyyy)).x;
    v_fog.xyzw = (max(r4.xxxx, r4.zzzz)).xyzw;
}
