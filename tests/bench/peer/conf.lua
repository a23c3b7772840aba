-- The peer's window for side-by-side benchmarks: 1280 x 720, vsync off, no sound.
function love.conf(t)
  t.window.width = 1280; t.window.height = 720; t.window.vsync = 0
  t.modules.audio = false; t.modules.sound = false; t.modules.joystick = false
end
