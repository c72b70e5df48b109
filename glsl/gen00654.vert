#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[12];
uniform vec4 grViewProj[4];
uniform vec4 grLightAmbient;
uniform vec4 grLightDirDir0;
uniform vec4 grLightDirDiffuse0;
uniform vec4 grLightDirDir1;
uniform vec4 grLightDirDiffuse1;
uniform vec4 grLightDirDir2;
uniform vec4 grLightDirDiffuse2;
uniform vec4 grView[3];
uniform vec4 grHazeParams;
uniform vec4 grHazeHeight;

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_blendindices;
layout(location = 2) in vec4 a_normal;
layout(location = 3) in vec4 a_texcoord0;
out vec4 v_output0;
out vec4 v_fog;

void main () {

    vec4 c_0016 = vec4(768.000000, 1.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0016.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r0.w = (c_0016.yyyy).x;
    gl_Position.xyzw = ((r0.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r1.xyzw = (grLightAmbient.xyzw).xyzw;
    r2.xyz = ((a_normal.xyz) * mat3(
    vec3(grBones[int(a0.x) + 0 + 0].xyz),
    vec3(grBones[int(a0.x) + 0 + 1].xyz),
    vec3(grBones[int(a0.x) + 0 + 2].xyz)
)).xyz;
    r2.w = (vec4(dot(r2.xyz, r2.xyz))).w;
    r2.w = (inversesqrt(r2.wwww)).x;
    r2.xyz = ((r2.xyzw) * (r2.wwww)).xyz;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir0.xyz))).x;
    r3.x = (max(r3.xxxx, c_0016.zzzz)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse0.xyzw) + (r1.xyzw)).xyzw;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir1.xyz))).x;
    r3.x = (max(r3.xxxx, c_0016.zzzz)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse1.xyzw) + (r1.xyzw)).xyzw;
    r3.x = (vec4(dot(r2.xyz, -grLightDirDir2.xyz))).x;
    r3.x = (max(r3.xxxx, c_0016.zzzz)).x;
    r1.xyzw = ((r3.xxxx) * (grLightDirDiffuse2.xyzw) + (r1.xyzw)).xyzw;
    v_output0.xyz = (r1.xyzw).xyz;
    v_output0.w = (c_0016.yyyy).x;
    r3.z = (vec4(dot(r0.xyzw, grView[2].xyzw))).z;
    r1.x = ((-r3.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r1.y = ((-r0.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r1.w = (c_0016.yyyy).x;
    r1.z = ((-r3.zzzz) * (grHazeHeight.yyyy) + (r1.wwww)).x;
    r1.x = (min(r1.xxxx, r1.yyyy)).x;
    v_fog.xyzw = (max(r1.xxxx, r1.zzzz)).xyzw;
}
