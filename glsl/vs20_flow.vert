#version 300 es // vertex shader
precision highp float;
uniform vec4 grLight[2];
uniform vec4 grWorldViewProj[4];

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_normal;
out vec4 v_output0;
out vec4 v_texcoord0;
out vec4 v_fog;

void main () {

    vec4 i0 = vec4(3.0, 0.0, 0.0, 0.0);

    vec4 r0 = vec4(0.0);
    vec4 r1 = vec4(0.0);
    vec4 r2 = vec4(0.0);

    r0.xyzw = ((a_normal.xyzw) * (grLight[0].xyzw) + (grLight[1].xyzw)).xyzw;

    for (float i = i0.x; i > 0.0; i -= 1.0)
    {
        r0.xyzw = ((r0.xyzw) + (grLight[1].xyzw)).xyzw;
    }


    if (all(greaterThan(r0.xxx, grLight[1].yyy))) {
        r1.xyz = (normalize(r0.xyz)).xyz;
    }
    else {
        r1.xyz = (vec4(cross(r0.xyzw.xyz, a_normal.xyzw.xyz), 0.0)).xyz;
    }
    r2.x = (pow(abs(abs(r0).xxxx), grLight[1].zzzz)).x;
    v_output0.xyzw = (abs(r1.xyzw)).xyzw;
    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(
    vec4(grWorldViewProj[0 + 0].xyzw),
    vec4(grWorldViewProj[0 + 1].xyzw),
    vec4(grWorldViewProj[0 + 2].xyzw),
    vec4(grWorldViewProj[0 + 3].xyzw)
)).xyzw;
    v_texcoord0.xy = (fract(r2.xxxx)).xy;
    gl_PointSize = (r2.xxxx).x;
    v_fog = vec4(0.0);
}
