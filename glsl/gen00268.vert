#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];
uniform vec4 grWorldView[3];
uniform vec4 grHazeParams;

layout(location = 0) in vec3 a_position;
out vec4 v_output0;
out vec4 v_fog;

void main () {

    vec4 c_0008 = vec4(1.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);

    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    v_output0.xyzw = (c_0008.xxxx).xyzw;
    r0.z = (vec4(dot(vec4(a_position, 1.0).xyzw, grWorldView[2].xyzw))).z;
    v_fog.xyzw = ((-r0.zzzz) * (grHazeParams.zzzz) + (grHazeParams.wwww)).xyzw;
}
