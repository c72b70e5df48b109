#version 300 es // vertex shader
precision highp float;
uniform vec4 grBones[6];
uniform vec4 grViewProj[4];
uniform vec4 grLightAmbient;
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

    vec4 c_0010 = vec4(768.000000, 2.000000, -1.000000, 1.000000);
    vec4 c_0011 = vec4(0.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 a0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);
    vec4 r3 = vec4(0.0);
    vec4 r4 = vec4(0.0);
    vec4 r5 = vec4(0.0);

    r0.x = ((a_blendindices.zyxw.zzzz) * (c_0010.xxxx)).x;
    a0.x = (r0.xxxx).x;
    r0.xyzw = ((a_tangent.zyxw.xyzw) * (c_0010.yyyy) + (c_0010.zzzz)).xyzw;
    r1.xyzw = ((a_binormal.zyxw.xyzw) * (c_0010.yyyy) + (c_0010.zzzz)).xyzw;
    r2.xyzw = ((a_normal.zyxw.xyzw) * (c_0010.yyyy) + (c_0010.zzzz)).xyzw;
    r3.xyz = ((vec4(a_position, 1.0).xyzw) * mat3x4(
    vec4(grBones[int(a0.x) + 0 + 0].xyzw),
    vec4(grBones[int(a0.x) + 0 + 1].xyzw),
    vec4(grBones[int(a0.x) + 0 + 2].xyzw)
)).xyz;
    r3.w = (c_0010.wwww).x;
    gl_Position.xyzw = ((r3.xyzw) * mat4(
    vec4(grViewProj[0 + 0].xyzw),
    vec4(grViewProj[0 + 1].xyzw),
    vec4(grViewProj[0 + 2].xyzw),
    vec4(grViewProj[0 + 3].xyzw)
)).xyzw;
    r4.xyzw = (grLightAmbient.xyzw).xyzw;
    v_output1.xyz = (r4.xyzw).xyz;
    v_output1.w = (c_0010.wwww).x;
    r5.z = (vec4(dot(r3.xyzw, grView[2].xyzw))).z;
    r4.x = ((-r5.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).x;
    r4.y = ((-r3.zzzz) * (grHazeHeight.zzzz) + (grHazeHeight.wwww)).x;
    r4.w = (c_0010.wwww).x;
    r4.z = ((-r5.zzzz) * (grHazeHeight.yyyy) + (r4.wwww)).x;
    r4.x = (min(r4.xxxx, r4.yyyy)).x;
    v_fog.xyzw = (max(r4.xxxx, r4.zzzz)).xyzw;
}
