-- The peer's frame loop for side-by-side benchmarks: no sleep between frames, each frame's work
-- finished (glFinish, waited on) after its present, and the timed frames' draws and presents
-- counted. A workload sets WHAT (its line's start) and defines love.load and love.draw.
local ffi = require("ffi")
ffi.cdef[[ void* SDL_GL_GetProcAddress(const char* name); ]]
local finish = ffi.cast("void (*)(void)", ffi.C.SDL_GL_GetProcAddress("glFinish"))
local WARMUP = 10
local FRAMES = tonumber(os.getenv("FRAMES") or "300")

function love.run()
  love.load()
  local frame, drawn, presented, t0 = 0, 0, 0, 0
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    if frame == WARMUP then
      t0 = love.timer.getTime(); drawn = 0; presented = 0
    end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    love.draw()
    drawn = drawn + 1
    love.graphics.present()
    presented = presented + 1
    finish()
    frame = frame + 1
    if frame == WARMUP + FRAMES then
      local t = love.timer.getTime() - t0
      print(string.format("love %s frames=%d drawn=%d presented=%d ms/frame=%.3f", WHAT, FRAMES,
                          drawn, presented, 1000 * t / FRAMES))
      return 0
    end
  end
end
