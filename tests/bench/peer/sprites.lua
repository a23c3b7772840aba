-- N textured sprites of SIZE x SIZE pixels at fixed random places, the shared anchors' sprite
-- workload at any sprite size.
require("loop")
local N = tonumber(os.getenv("SPRITES") or "10000")
local SIZE = tonumber(os.getenv("SIZE") or "32")
WHAT = string.format("sprites=%d size=%d", N, SIZE)
local img, xs, ys

function love.load()
  local data = love.image.newImageData(SIZE, SIZE)
  data:mapPixel(function(x, y) return x / SIZE, y / SIZE, 0.5, 1 end)
  img = love.graphics.newImage(data)
  xs, ys = {}, {}
  math.randomseed(1)
  for i = 1, N do xs[i] = math.random(0, 1280 - SIZE); ys[i] = math.random(0, 720 - SIZE) end
end

function love.draw()
  for i = 1, N do love.graphics.draw(img, xs[i], ys[i]) end
end
