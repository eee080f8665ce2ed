#version 150 core
in vec2 vert;
in vec2 vertTexCoord;
out vec2 fragTexCoord;
void main() {
  fragTexCoord = vertTexCoord;
  gl_Position = vec4(vert, 0.0, 1.0);
}
