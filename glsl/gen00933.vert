#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[6];
uniform vec4 grViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grLightDirDir0;
uniform vec4 grLightDirDiffuse0;
uniform vec4 grLightDirDir1;
uniform vec4 grLightDirDiffuse1;
uniform vec4 grLightDirDir2;
uniform vec4 grLightDirDiffuse2;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_tangent;
layout(location = 4) in vec4 a_binormal;
out vec4 v_output0;
out vec4 v_output1;
out vec4 v_fog;

void main () {

    vec4 c_0011 = vec4(768.000000, 2.000000, -1.000000, 1.000000);
    vec4 c_0012 = vec4(0.000000, 0.500000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);
    vec4 r6 = vec4(0.0);
    vec4 r7 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0011.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0011.yyyy) + (c_0011.zzzz)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0011.yyyy) + (c_0011.zzzz)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0011.yyyy) + (c_0011.zzzz)).xyzw;
    r3.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r3.w = (c_0011.wwww).x;
    gl_Position.xyzw = ((r3.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r4.xyzw = (c_0012.xxxx).xyzw;
    r5.xyzw = (grLightAmbient.xyzw).xyzw;
    r6.xyz = ((r2.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r6.w = (vec4(dot(r6.xyz, r6.xyz))).w;
    r6.w = (inversesqrt(r6.wwww)).x;
    r6.xyz = ((r6.xyzw) * (r6.wwww)).xyz;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir0.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0012.yyyy) + (c_0012.yyyy)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = (max(r7.xxxx, c_0012.xxxx)).x;
    r4.xyzw = ((r7.xxxx) * (grLightDirDiffuse0.xyzw) + (r4.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir1.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0012.yyyy) + (c_0012.yyyy)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = (max(r7.xxxx, c_0012.xxxx)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse1.xyzw) + (r5.xyzw)).xyzw;
    r7.x = (vec4(dot(r6.xyz, -grLightDirDir2.xyz))).x;
    r7.x = ((r7.xxxx) * (c_0012.yyyy) + (c_0012.yyyy)).x;
    r7.x = ((r7.xxxx) * (r7.xxxx)).x;
    r7.x = (max(r7.xxxx, c_0012.xxxx)).x;
    r5.xyzw = ((r7.xxxx) * (grLightDirDiffuse2.xyzw) + (r5.xyzw)).xyzw;
    r7.xyzw = (min(r5.xyzw, c_0012.xxxx)).xyzw;
    r7.xyzw = ((r4.xyzw) + (r7.xyzw)).xyzw;
    v_output0.xyzw = ((r7.xyzw) * (c_0012.yyyy)).xyzw;
    v_output1.xyz = ((r5.xyzw) * (c_0012.yyyy)).xyz;
    v_output1.w = (c_0011.wwww).x;
    v_fog = vec4(0.0);
}
