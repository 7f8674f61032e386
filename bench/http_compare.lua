-- wrk request builder for bench/http_compare.sh. The shell script sets the environment:
--   QILAA_BENCH_ENDPOINT  check | question | settings | save | login
--   QILAA_BENCH_PLAYERS   a file of "TOKEN ROOM" lines, one logged-in player each
-- Requests go round the players so that no two in flight belong to one player more
-- often than the number of players forces.
local endpoint = os.getenv("QILAA_BENCH_ENDPOINT") or "check"
local players = {}
local counter = 0
local offset = 0

local function load_players()
  local file = os.getenv("QILAA_BENCH_PLAYERS")
  if not file then return end
  for line in io.lines(file) do
    local token, room = line:match("^(%S+)%s+(%S+)$")
    if token then players[#players + 1] = { token = token, room = room } end
  end
end

local thread_count = 0
function setup(thread)
  thread_count = thread_count + 1
  thread:set("offset", thread_count * 7919)
end

function init(args)
  load_players()
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
end

local paths = {
  check = "/api/network/rpc/check.php",
  question = "/api/question/get.php",
  settings = "/api/global/settings.php",
  save = "/api/player/save/update.php",
  login = "/api/player/login_with_custom_id.php",
}

-- A save value of about a kilobyte, as a game's slot save is.
local save_value = string.rep("x", 1000)

function request()
  counter = counter + 1
  local n = counter + offset
  local p = players[(n % math.max(1, #players)) + 1]
  local body
  if endpoint == "check" then
    body = "a=b&GameId=parvel_trip&Token=" .. p.token .. "&Room=" .. p.room
  elseif endpoint == "question" then
    body = "a=b&GameId=parvel_trip&Token=" .. p.token .. "&Order=" .. (n % 40) ..
           "&Ids=&Mode=PersonalChallange&ChallengeType=Normal"
  elseif endpoint == "settings" then
    body = "a=b&GameId=parvel_trip&Types=EASY_QUESTION_TIMING,DAILY_GIFT_GOLDS"
  elseif endpoint == "save" then
    body = "a=b&GameId=parvel_trip&Token=" .. p.token .. "&Type=slot" .. (n % 4) .. "&Value=" .. save_value
  else
    -- A few thousand devices, so that both the find and the create path run.
    body = "a=b&GameId=parvel_trip&CustomId=wrk-dev-" .. (n % 5000) .. "&Group=2&l=en&os=android"
  end
  return wrk.format(nil, paths[endpoint], nil, body)
end
