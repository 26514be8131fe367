-- Event queue with priorities (Lua 5.4)
--[[
  A block comment that spans
  several lines.
]]
--[==[ a long comment with ]] inside it ]==]

local Queue = {}
Queue.__index = Queue

local DEFAULT_CAPACITY <const> = 0x40
local EPSILON = 1e-9
local HALF = 0x.8p1

function Queue.new(capacity)
  local self = setmetatable({}, Queue)
  self.items = {}
  self.capacity = capacity or DEFAULT_CAPACITY
  return self
end

function Queue:push(item, priority)
  if #self.items >= self.capacity then
    error(("queue full (%d items)"):format(#self.items), 2)
  end
  priority = priority or 0
  local pos = #self.items + 1
  for i, entry in ipairs(self.items) do
    if entry.priority < priority then
      pos = i
      break
    end
  end
  table.insert(self.items, pos, { value = item, priority = priority })
end

function Queue:pop()
  local entry = table.remove(self.items, 1)
  return entry and entry.value
end

local function drain(queue, handler)
  local count = 0
  while #queue.items > 0 do
    local value = queue:pop()
    local ok, err = pcall(handler, value)
    if not ok then
      print('handler failed: ' .. tostring(err))
    elseif value == nil then
      goto continue
    else
      count = count + 1
    end
    ::continue::
  end
  return count
end

local q = Queue.new(8)
q:push("low", 1)
q:push('high', 10)
q:push([[long
string]], 5)
q:push([=[with ]] inside]=], 3)

local escapes = "tab\t quote\" newline\n hex\x41 unicode\u{48}"
local n = drain(q, function(v)
  print(type(v), v)
end)

repeat
  n = n - 1
until n <= 0

do
  local t = { 1, 2.5, 3e2, .5, 0xFF, 10 // 3, 2^8, 7 % 3 }
  for k, v in pairs(t) do
    io.write(k, "=", v, k < #t and ", " or "\n")
  end
end

local mt = { __add = function(a, b) return a.x + b.x end }
print(select('#', 1, 2, 3), math.floor(HALF + EPSILON), n ~= 0)
return Queue
