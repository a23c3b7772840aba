-- GLYPHS glyphs of text in lines of 100 characters of LÖVE's default font at 14 pixels, the shared
-- anchors' text workload.
require("loop")
local GLYPHS = tonumber(os.getenv("GLYPHS") or "10000")
local lines = math.floor(GLYPHS / 100)
WHAT = string.format("glyphs=%d", lines * 100)
local line

function love.load()
  love.graphics.setFont(love.graphics.newFont(14))
  line = string.rep("The quick brown fox jumps over the lazy dog 0123456789. ", 2):sub(1, 100)
end

function love.draw()
  for i = 1, lines do love.graphics.print(line, 0, (i * 7) % 700) end
end
