#version 300 es
// Depth only: the colour of the shadow map is never written.
precision mediump float;
void main() {}
