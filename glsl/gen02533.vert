#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorld[3];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
uniform vec4 grLightDirDir1;
uniform vec4 grLightDirDiffuse1;
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grLightPtPos1;
uniform vec4 grLightPtDiffuse1;
uniform vec4 grLightDirDir0;
uniform vec4 grTexTrans0[3];
uniform vec4 grView[3];
uniform vec4 grTexTrans1[3];
uniform vec4 grTexTrans2[3];
uniform vec4 grWorldView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
layout(location = 5) in vec4 a_texcoord1;
out vec4 v_output1;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_texcoord2;
out vec4 v_texcoord3;
out vec4 v_texcoord4;
out vec4 v_texcoord5;
out vec4 v_output0;
out vec4 v_fog;

void main () {

    vec4 c_0033 = vec4(1.000000, 0.000000, 0.500000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r10 = vec4(0.0);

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
    r2.w = (c_0033.xxxx).x;
    r3.xyz = ((grCameraPosition.xyzw) + (-r2.xyzw)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r4.x = (vec4(dot(r3.xyz, r1.xyz))).x;
    r5.xyzw = (grLightAmbient.xyzw).xyzw;
    r6.x = (vec4(dot(r1.xyz, -grLightDirDir1.xyz))).x;
    r6.x = ((r6.xxxx) * (r4.xxxx)).x;
    r5.xyzw = ((r6.xxxx) * (grLightDirDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos0.xyzw) + (-r2.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r1.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r4.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse0.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r5.xyzw = ((r7.xyzw) * (grLightPtDiffuse0.xyzw) + (r5.xyzw)).xyzw;
    r8.xyzw = ((grLightPtPos1.xyzw) + (-r2.xyzw)).xyzw;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r7.xyzw = (vec4(dot(r1.xyz, r8.xyz))).xyzw;
    r7.xyzw = ((r7.xyzw) * (r4.xxxx)).xyzw;
    r7.xyzw = ((r7.xyzw) * (r8.wwww)).xyzw;
    r8.w = (1.0/(r8.wwww)).x;
    r7.xyzw = ((r7.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r6.x = (vec4(lessThan(r8.wwww, grLightPtDiffuse1.wwww))).x;
    r7.xyzw = ((r7.xyzw) * (r6.xxxx)).xyzw;
    r5.xyzw = ((r7.xyzw) * (grLightPtDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    v_output1.xyz = (r5.xyzw).xyz;
    v_output1.w = (c_0033.xxxx).x;
    r5.xyz = ((r3.xyzw) + (-grLightDirDir0.xyzw)).xyz;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r7.xyzw = ((r5.xxxx) * (grWorld[0].xyzw)).xyzw;
    r7.xyzw = ((r5.yyyy) * (grWorld[1].xyzw) + (r7.xyzw)).xyzw;
    r7.xyzw = ((r5.zzzz) * (grWorld[2].xyzw) + (r7.xyzw)).xyzw;
    r6.x = (vec4(dot(a_tangent.xyz, r7.xyz))).x;
    r6.y = (vec4(dot(a_binormal.xyz, r7.xyz))).y;
    r6.z = (vec4(dot(a_normal.xyz, r7.xyz))).z;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r7.xy = (r6.xyzw).xy;
    r7.zw = (c_0033.xxxx).zw;
    r8.x = (vec4(dot(r7.xyzw, grTexTrans0[0].xyzw))).x;
    r8.y = (vec4(dot(r7.xyzw, grTexTrans0[1].xyzw))).y;
    v_texcoord0.xy = (r8.xyzw).xy;
    r7.x = (vec4(dot(r5.xyz, grView[0].xyz))).x;
    r7.y = (vec4(dot(r5.xyz, grView[1].xyz))).y;
    r7.z = (vec4(dot(r5.xyz, grView[2].xyz))).z;
    r8.xyz = (r7.xyzw).xyz;
    r8.w = (c_0033.xxxx).x;
    r9.x = (vec4(dot(r8.xyzw, grTexTrans1[0].xyzw))).x;
    r9.y = (vec4(dot(r8.xyzw, grTexTrans1[1].xyzw))).y;
    r9.zw = (vec4(dot(r8.xyzw, grTexTrans1[2].xyzw))).zw;
    v_texcoord1.xyz = (r9.xyzw).xyz;
    r8.xyz = (c_0033.yyyy).xyz;
    r8.w = (c_0033.xxxx).x;
    r9.x = (vec4(dot(r8.xyzw, grTexTrans2[0].xyzw))).x;
    r9.y = (vec4(dot(r8.xyzw, grTexTrans2[1].xyzw))).y;
    r9.zw = (vec4(dot(r8.xyzw, grTexTrans2[2].xyzw))).zw;
    v_texcoord2.xyz = (r9.xyzw).xyz;
    r8.xyzw = (vec4(dot(-a_texcoord1.xyz, r1.xyz))).xyzw;
    r8.xyzw = ((r8.xyzw) + (r8.xyzw)).xyzw;
    r8.xyz = ((-r8.xyzw) * (r1.xyzw) + (-a_texcoord1.xyzw)).xyz;
    v_texcoord3.xy = (r8.xyzw).xy;
    r8.xyz = ((a_normal.xyz) * mat3(
    vec3(grWorldView[0 + 0].xyz),
    vec3(grWorldView[0 + 1].xyz),
    vec3(grWorldView[0 + 2].xyz)
)).xyz;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r9.x = ((r8.xxxx) * (c_0033.zzzz) + (c_0033.zzzz)).x;
    r9.y = ((-r8.yyyy) * (c_0033.zzzz) + (c_0033.zzzz)).x;
    v_texcoord4.xy = (r9.xyzw).xy;
    v_texcoord5.xyzw = (vec4(a_position, 1.0).xyzw).xyzw;
    r9.yzw = (1.0/(r0.wwww)).yzw;
    r9.x = ((r0.zzzz) * (r9.yyyy)).x;
    v_output0.xyzw = ((r9.xyzw) * (c_0033.zzzz) + (c_0033.zzzz)).xyzw;
    r10.z = (vec4(dot(r2.xyzw, grView[2].xyzw))).z;
    r9.x = ((-r10.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r9.y = ((-r2.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r9.w = (c_0033.xxxx).x;
    r9.z = ((-r10.zzzz) * (grHazeHeight.yyyy) + (r9.wwww)).x;
    r9.x = (min(r9.xxxx, r9.yyyy)).x;
    v_fog.xyzw = (max(r9.xxxx, r9.zzzz)).xyzw;
}
