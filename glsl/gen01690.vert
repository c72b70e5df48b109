#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[6];
uniform vec4 grViewProj[4];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_tangent;
layout(location = 4) in vec4 a_binormal;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0008 = vec4(768.000000, 2.000000, -1.000000, 1.000000);
    vec4 c_0009 = vec4(0.000000, 0.500000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);
    vec4 r8 = vec4(0.0);
    vec4 r11 = vec4(0.0);
    vec4 r10 = vec4(0.0);
    vec4 r9 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0008.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0008.yyyy) + (c_0008.zzzz)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0008.yyyy) + (c_0008.zzzz)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0008.yyyy) + (c_0008.zzzz)).xyzw;
    r3.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r3.w = (c_0008.wwww).x;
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
    r7.xyzw = (c_0009.xxxx).xyzw;
    r8.xyzw = (grLightAmbient.xyzw).xyzw;
    r11.xyzw = ((grLightPtPos0.xyzw) + (-r3.xyzw)).xyzw;
    r11.w = (vec4(dot(r11.xyz, r11.xyz))).w;
    r11.w = (inversesqrt(r11.wwww)).x;
    r11.xyz = ((r11.xyzw) * (r11.wwww)).xyz;
    r10.xyzw = (vec4(dot(r4.xyz, r11.xyz))).xyzw;
    r10.xyzw = ((r10.xyzw) * (r6.xxxx)).xyzw;
    r10.xyzw = ((r10.xyzw) * (r11.wwww)).xyzw;
    r11.w = (1.0/(r11.wwww)).x;
    r10.xyzw = ((r10.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r9.x = (vec4(lessThan(r11.wwww, grLightPtDiffuse0.wwww))).x;
    r10.xyzw = ((r10.xyzw) * (r9.xxxx)).xyzw;
    r8.xyzw = ((r10.xyzw) * (grLightPtDiffuse0.xyzw) + (r8.xyzw)).xyzw;
    v_output0.xyzw = ((r7.xyzw) * (c_0009.yyyy)).xyzw;
    v_output1.xyz = ((r8.xyzw) * (c_0009.yyyy)).xyz;
    v_output1.w = (c_0008.wwww).x;
    v_fog = vec4(0.0);
}
