#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorld[3];
uniform vec4 grCameraPosition;
uniform vec4 grLightAmbient;
uniform vec4 grLightPtPos0;
uniform vec4 grLightPtDiffuse0;
uniform vec4 grView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
layout(location = 2) in vec4 a_tangent;
layout(location = 3) in vec4 a_binormal;
layout(location = 4) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_fog;

void main () {

    vec4 c_0015 = vec4(2.000000, -1.000000, 1.000000, 0.000000);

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

    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0015.xxxx) + (c_0015.yyyy)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0015.xxxx) + (c_0015.yyyy)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0015.xxxx) + (c_0015.yyyy)).xyzw;
    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    r3.xyz = ((r2.xyz) * mat3(
    vec3(grWorld[0 + 0].xyz),
    vec3(grWorld[0 + 1].xyz),
    vec3(grWorld[0 + 2].xyz)
)).xyz;
    r3.w = (vec4(dot(r3.xyz, r3.xyz))).w;
    r3.w = (inversesqrt(r3.wwww)).x;
    r3.xyz = ((r3.xyzw) * (r3.wwww)).xyz;
    r4.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grWorld[0 + 0].xyzw),
    vec4(grWorld[0 + 1].xyzw),
    vec4(grWorld[0 + 2].xyzw)
)).xyz;
    r4.w = (c_0015.zzzz).x;
    r5.xyz = ((grCameraPosition.xyzw) + (-r4.xyzw)).xyz;
    r5.w = (vec4(dot(r5.xyz, r5.xyz))).w;
    r5.w = (inversesqrt(r5.wwww)).x;
    r5.xyz = ((r5.xyzw) * (r5.wwww)).xyz;
    r6.x = (vec4(dot(r5.xyz, r3.xyz))).x;
    r7.xyzw = (grLightAmbient.xyzw).xyzw;
    r10.xyzw = ((grLightPtPos0.xyzw) + (-r4.xyzw)).xyzw;
    r10.w = (vec4(dot(r10.xyz, r10.xyz))).w;
    r10.w = (inversesqrt(r10.wwww)).x;
    r10.xyz = ((r10.xyzw) * (r10.wwww)).xyz;
    r9.xyzw = (vec4(dot(r3.xyz, r10.xyz))).xyzw;
    r9.xyzw = ((r9.xyzw) * (r6.xxxx)).xyzw;
    r9.xyzw = ((r9.xyzw) * (r10.wwww)).xyzw;
    r10.w = (1.0/(r10.wwww)).x;
    r9.xyzw = ((r9.xyzw) * (grLightPtPos0.wwww)).xyzw;
    r8.x = (vec4(lessThan(r10.wwww, grLightPtDiffuse0.wwww))).x;
    r9.xyzw = ((r9.xyzw) * (r8.xxxx)).xyzw;
    r7.xyzw = ((r9.xyzw) * (grLightPtDiffuse0.xyzw) + (r7.xyzw)).xyzw;
    v_output0.xyz = (r7.xyzw).xyz;
    v_output0.w = (c_0015.zzzz).x;
    r7.z = (vec4(dot(r4.xyzw, grView[2].xyzw))).z;
    v_fog.xyzw = ((-r7.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
