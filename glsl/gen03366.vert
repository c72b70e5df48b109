#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[6];
uniform vec4 grViewProj[4];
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
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_tangent;
layout(location = 4) in vec4 a_binormal;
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

    vec4 c_0027 = vec4(768.000000, 2.000000, -1.000000, 1.000000);
    vec4 c_0028 = vec4(0.000000, 0.500000, 0.000000, 0.000000);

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
    vec4 r11 = vec4(0.0);
    vec4 r10 = vec4(0.0);
    vec4 r12 = vec4(0.0);
    vec4 r13 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0027.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0027.yyyy) + (c_0027.zzzz)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0027.yyyy) + (c_0027.zzzz)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0027.yyyy) + (c_0027.zzzz)).xyzw;
    r4.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r4.w = (c_0027.wwww).x;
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
    r8.xyzw = (grLightAmbient.xyzw).xyzw;
    r9.x = (vec4(dot(r5.xyz, -grLightDirDir1.xyz))).x;
    r9.x = ((r9.xxxx) * (r7.xxxx)).x;
    r8.xyzw = ((r9.xxxx) * (grLightDirDiffuse1.xyzw) + (r8.xyzw)).xyzw;
    r11.xyzw = ((grLightPtPos0.xyzw) + (-r4.xyzw)).xyzw;
    r11.w = (vec4(dot(r11.xyz, r11.xyz))).w;
    r11.w = (inversesqrt(r11.wwww)).x;
    r11.xyz = ((r11.xyzw) * (r11.wwww)).xyz;
    r10.xyzw = (vec4(dot(r5.xyz, r11.xyz))).xyzw;
    r10.xyzw = ((r10.xyzw) * (r7.xxxx)).xyzw;
    r10.xyzw = ((r10.xyzw) * (r11.wwww)).xyzw;
    r11.w = (1.0/(r11.wwww)).x;
    r10.xyzw = ((r10.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r9.x = (vec4(lessThan(r11.wwww, grLightPtDiffuse0.wwww))).x;
    r10.xyzw = ((r10.xyzw) * (r9.xxxx)).xyzw;
    r8.xyzw = ((r10.xyzw) * (grLightPtDiffuse0.xyzw) + (r8.xyzw)).xyzw;
    r11.xyzw = ((grLightPtPos1.xyzw) + (-r4.xyzw)).xyzw;
    r11.w = (vec4(dot(r11.xyz, r11.xyz))).w;
    r11.w = (inversesqrt(r11.wwww)).x;
    r11.xyz = ((r11.xyzw) * (r11.wwww)).xyz;
    r10.xyzw = (vec4(dot(r5.xyz, r11.xyz))).xyzw;
    r10.xyzw = ((r10.xyzw) * (r7.xxxx)).xyzw;
    r10.xyzw = ((r10.xyzw) * (r11.wwww)).xyzw;
    r11.w = (1.0/(r11.wwww)).x;
    r10.xyzw = ((r10.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r9.x = (vec4(lessThan(r11.wwww, grLightPtDiffuse1.wwww))).x;
    r10.xyzw = ((r10.xyzw) * (r9.xxxx)).xyzw;
    r8.xyzw = ((r10.xyzw) * (grLightPtDiffuse1.xyzw) + (r8.xyzw)).xyzw;
    v_output1.xyz = (r8.xyzw).xyz;
    v_output1.w = (c_0027.wwww).x;
    r8.xyz = ((r6.xyzw) + (-grLightDirDir0.xyzw)).xyz;
    r8.w = (vec4(dot(r8.xyz, r8.xyz))).w;
    r8.w = (inversesqrt(r8.wwww)).x;
    r8.xyz = ((r8.xyzw) * (r8.wwww)).xyz;
    r10.xyzw = ((r8.xxxx) * (grBones[int(a0.x) + 0].xyzw)).xyzw;
    r10.xyzw = ((r8.yyyy) * (grBones[int(a0.x) + 1].xyzw) + (r10.xyzw)).xyzw;
    r10.xyzw = ((r8.zzzz) * (grBones[int(a0.x) + 2].xyzw) + (r10.xyzw)).xyzw;
    r9.x = (vec4(dot(r0.xyz, r10.xyz))).x;
    r9.y = (vec4(dot(r1.xyz, r10.xyz))).y;
    r9.z = (vec4(dot(r2.xyz, r10.xyz))).z;
    r9.w = (vec4(dot(r9.xyz, r9.xyz))).w;
    r9.w = (inversesqrt(r9.wwww)).x;
    r9.xyz = ((r9.xyzw) * (r9.wwww)).xyz;
    r10.xy = (r9.xyzw).xy;
    r10.zw = (c_0027.wwww).zw;
    r11.x = (vec4(dot(r10.xyzw, grTexTrans0[0].xyzw))).x;
    r11.y = (vec4(dot(r10.xyzw, grTexTrans0[1].xyzw))).y;
    v_texcoord0.xy = (r11.xyzw).xy;
    r10.x = (vec4(dot(r8.xyz, grView[0].xyz))).x;
    r10.y = (vec4(dot(r8.xyz, grView[1].xyz))).y;
    r10.z = (vec4(dot(r8.xyz, grView[2].xyz))).z;
    r11.xyz = (r10.xyzw).xyz;
    r11.w = (c_0027.wwww).x;
    r12.x = (vec4(dot(r11.xyzw, grTexTrans1[0].xyzw))).x;
    r12.y = (vec4(dot(r11.xyzw, grTexTrans1[1].xyzw))).y;
    r12.zw = (vec4(dot(r11.xyzw, grTexTrans1[2].xyzw))).zw;
    v_texcoord1.xyz = (r12.xyzw).xyz;
    r11.xyz = (c_0028.xxxx).xyz;
    r11.w = (c_0027.wwww).x;
    r12.x = (vec4(dot(r11.xyzw, grTexTrans2[0].xyzw))).x;
    r12.y = (vec4(dot(r11.xyzw, grTexTrans2[1].xyzw))).y;
    r12.zw = (vec4(dot(r11.xyzw, grTexTrans2[2].xyzw))).zw;
    v_texcoord2.xyz = (r12.xyzw).xyz;
    v_texcoord3.xy = (c_0028.xxxx).xy;
    r11.xyz = ((r5.xyz) * mat3(
    vec3(grView[0 + 0].xyz),
    vec3(grView[0 + 1].xyz),
    vec3(grView[0 + 2].xyz)
)).xyz;
    r11.w = (vec4(dot(r11.xyz, r11.xyz))).w;
    r11.w = (inversesqrt(r11.wwww)).x;
    r11.xyz = ((r11.xyzw) * (r11.wwww)).xyz;
    r12.x = ((r11.xxxx) * (c_0028.yyyy) + (c_0028.yyyy)).x;
    r12.y = ((-r11.yyyy) * (c_0028.yyyy) + (c_0028.yyyy)).x;
    v_texcoord4.xy = (r12.xyzw).xy;
    v_texcoord5.xyzw = (vec4(a_position, 1.0).xyzw).xyzw;
    r12.yzw = (1.0/(r3.wwww)).yzw;
    r12.x = ((r3.zzzz) * (r12.yyyy)).x;
    v_output0.xyzw = ((r12.xyzw) * (c_0028.yyyy) + (c_0028.yyyy)).xyzw;
    r13.z = (vec4(dot(r4.xyzw, grView[2].xyzw))).z;
    r12.x = ((-r13.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r12.y = ((-r4.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r12.w = (c_0027.wwww).x;
    r12.z = ((-r13.zzzz) * (grHazeHeight.yyyy) + (r12.wwww)).x;
    r12.x = (min(r12.xxxx, r12.yyyy)).x;
    v_fog.xyzw = (max(r12.xxxx, r12.zzzz)).xyzw;
}
