#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorld[3];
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

    vec4 c_0028 = vec4(2.000000, -1.000000, 1.000000, 0.000000);
    vec4 c_0029 = vec4(0.500000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r9 = vec4(0.0);
    vec4 r12 = vec4(0.0);
    vec4 r11 = vec4(0.0);
    vec4 r10 = vec4(0.0);

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0028.xxxx) + (c_0028.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0028.xxxx) + (c_0028.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0028.xxxx) + (c_0028.yyyy)).xyzw;
    r3.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r3.xyzw).xyzw;
    r4.xyz = ((r2.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r4.w = (vec4(dot(r4.xyz, r4.xyz))).w;
    r4.w = (inversesqrt(r4.wwww)).x;
    r4.xyz = ((r4.xyzw) * (r4.wwww)).xyz;
    r5.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r5.w = (c_0028.zzzz).x;
    r6.xyz = ((grCameraPosition.xyzw) + (-r5.xyzw)).xyz;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r7.x = (vec4(dot(r6.xyz, r4.xyz))).x;
    r8.xyzw = (c_0028.wwww).xyzw;
    r9.xyzw = (grLightAmbient.xyzw).xyzw;
    r12.xyzw = ((grLightPtPos0.xyzw) + (-r5.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r4.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse0.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse0.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos1.xyzw) + (-r5.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r4.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos1.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse1.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse1.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos2.xyzw) + (-r5.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r4.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos2.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse2.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse2.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos3.xyzw) + (-r5.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r4.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos3.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse3.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse3.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos4.xyzw) + (-r5.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r4.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos4.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse4.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse4.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos5.xyzw) + (-r5.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r4.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos5.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse5.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse5.xyzw) + (r9.xyzw)).xyzw;
    r12.xyzw = ((grLightPtPos6.xyzw) + (-r5.xyzw)).xyzw;
    r12.w = (vec4(dot(r12.xyz, r12.xyz))).w;
    r12.w = (inversesqrt(r12.wwww)).x;
    r12.xyz = ((r12.xyzw) * (r12.wwww)).xyz;
    r11.xyzw = (vec4(dot(r4.xyz, r12.xyz))).xyzw;
    r11.xyzw = ((r11.xyzw) * (r7.xxxx)).xyzw;
    r11.xyzw = ((r11.xyzw) * (r12.wwww)).xyzw;
    r12.w = (1.0/(r12.wwww)).x;
    r11.xyzw = ((r11.xyzw) * (grLightPtPos6.wwww)).xyzw;
    r10.x = (vec4(lessThan(r12.wwww, grLightPtDiffuse6.wwww))).x;
    r11.xyzw = ((r11.xyzw) * (r10.xxxx)).xyzw;
    r9.xyzw = ((r11.xyzw) * (grLightPtDiffuse6.xyzw) + (r9.xyzw)).xyzw;
    r10.xyzw = (min(r9.xyzw, c_0028.wwww)).xyzw;
    r10.xyzw = ((r8.xyzw) + (r10.xyzw)).xyzw;
    v_output0.xyzw = ((r10.xyzw) * (c_0029.xxxx)).xyzw;
    v_output1.xyz = ((r9.xyzw) * (c_0029.xxxx)).xyz;
    v_output1.w = (c_0028.zzzz).x;
    v_texcoord0.xy = (a_texcoord0.xyzw).xy;
    r8.yzw = (1.0/(r3.wwww)).yzw;
    r8.x = ((r3.zzzz) * (r8.yyyy)).x;
    v_texcoord1.xy = (r8.xyzw).xy;
    r9.z = (vec4(dot(r5.xyzw, grView[2].xyzw))).z;
    r8.x = ((-r9.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r8.y = ((-r5.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r8.w = (c_0028.zzzz).x;
    r8.z = ((-r9.zzzz) * (grHazeHeight.yyyy) + (r8.wwww)).x;
    r8.x = (min(r8.xxxx, r8.yyyy)).x;
    v_fog.xyzw = (max(r8.xxxx, r8.zzzz)).xyzw;
}
