#version 300 es // vertex shader
precision highp float;
uniform vec4 BlurParams;

layout(location = 0) in vec3 a_position;
out vec4 v_texcoord0;
out vec4 v_fog;

void main () {

    vec4 c_0016 = vec4(2.000000, -2.000000, -1.000000, 1.000000);
    vec4 c_0017 = vec4(0.000000, 1.000000, 0.500000, 0.000000);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);

    r0.xy = ((vec4(a_position, 1.0).xyxy) * (c_0016.xyxy) + (c_0016.zwzw)).xy;
    gl_Position.xy = (r0.xyzw).xy;
    gl_Position.zw = (c_0017.xxxy).zw;
    r1.xyzw = (BlurParams.xyzw).xyzw;
    r1.xy = ((r1.xyzw) * (c_0017.zzzz)).xy;
    v_texcoord0.xy = ((r1.xyzw) + (vec4(a_position, 1.0).xyzw)).xy;
    v_fog = vec4(0.0);
}
