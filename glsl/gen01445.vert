#version 300 es // vertex shader
precision highp float;
uniform vec4 grWorldViewProj[4];

layout(location = 0) in vec3 a_position;
out vec4 v_output0;
out vec4 v_texcoord0;
out vec4 v_texcoord1;
out vec4 v_fog;

void main () {

    vec4 c_0004 = vec4(1.000000, 0.000000, 0.000000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);

    r0.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    gl_Position.xyzw = (r0.xyzw).xyzw;
    v_output0.xyzw = (c_0004.xxxx).xyzw;
    v_texcoord0.xy = (c_0004.yyyy).xy;
    r1.yzw = (1.0/(r0.wwww)).yzw;
    r1.x = ((r0.zzzz) * (r1.yyyy)).x;
    v_texcoord1.xy = (r1.xyzw).xy;
    v_fog = vec4(0.0);
}
