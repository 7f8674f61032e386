#pragma once
// The room operations as one Redis Functions library, loaded once, whose functions Redis
// runs whole: no other process's call can interleave with one, so events stay once-each
// and in order, and the drop sweep that an operation may start with is safe from any
// number of processes at once.
#include <string>
#include <string_view>

namespace server::redis_rooms {

// The library's start, before the functions' shared helpers. Every function takes ARGV[1]
// the key prefix, ARGV[2] the time in milliseconds (empty: Redis's own clock, which every
// process shares), ARGV[3] dropAfter, ARGV[4] how long a drop notice is kept, ARGV[5] '1'
// when the call sweeps first. Events are queued as one letter and their data: J (joined,
// the newcomer's JSON), D (disconnected, the id), M (manual, the call's JSON). Redis runs
// one function at a time, so the call's values can live beside the helpers.
// A sweep drops at most SWEEP_PLAYERS players and forgets at most SWEEP_NOTICES notices:
// thousands of players gone at once (a network cut, a process killed) would otherwise
// hold Redis, and every room call of every process, for most of a second. A sweep that
// left some for later says so by a reply starting with 'more' (kMore), and its process
// sweeps again with its next call; meanwhile a silent player is still dropped before it
// acts.
inline constexpr std::string_view kMore = "more";
inline constexpr std::string_view kLibraryHead = R"lua(#!lua name=qilaa_rooms
local P, now, DROP_AFTER, NOTICE_KEPT, SWEEPING, MORE
local SWEEP_PLAYERS, SWEEP_NOTICES = 64, 256

local function begin(ARGV)
  P = ARGV[1]
  now = tonumber(ARGV[2])
  if not now then
    local t = redis.call('TIME')
    now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
  end
  DROP_AFTER = tonumber(ARGV[3])
  NOTICE_KEPT = tonumber(ARGV[4])
  SWEEPING = ARGV[5] == '1'
  MORE = false
end

local function finish(out)
  if MORE then table.insert(out, 1, 'more') end
  return out
end

local function member(token, id) return P .. 'p:' .. token .. ':' .. id end
local function queue(token, id) return P .. 'q:' .. token .. ':' .. id end
local function push(token, id, event) redis.call('RPUSH', queue(token, id), event) end
local function forget_notice(k) redis.call('HDEL', P .. 'dropped', k); redis.call('ZREM', P .. 'dropexp', k) end

local function remove(id, keep_notice)
  local token = redis.call('HGET', P .. 'roomof', id)
  if not token then return end
  redis.call('HDEL', P .. 'roomof', id)
  redis.call('ZREM', P .. 'lastcheck', id)
  local mkey = P .. 'm:' .. token
  redis.call('LREM', mkey, 0, id)
  redis.call('DEL', member(token, id), queue(token, id))
  local others = redis.call('LRANGE', mkey, 0, -1)
  for _, o in ipairs(others) do push(token, o, 'D' .. id) end
  if keep_notice then
    local kept = now + NOTICE_KEPT
    redis.call('HSET', P .. 'dropped', token .. '|' .. id, kept)
    redis.call('ZADD', P .. 'dropexp', kept, token .. '|' .. id)
  end
  if #others > 0 then return end
  local rkey = P .. 'r:' .. token
  local r = redis.call('HMGET', rkey, 'name', 'named', 'max', 'open')
  if r[2] == '1' then redis.call('DEL', P .. 'named:' .. r[1]) end
  if r[4] == '1' and r[2] == '0' then redis.call('ZREM', P .. 'waiting:' .. r[3], token) end
  redis.call('DEL', rkey, mkey)
  redis.call('SREM', P .. 'rooms', token)
end

local function sweep()
  if not SWEEPING then return end
  local stale = redis.call('ZRANGEBYSCORE', P .. 'lastcheck', '-inf', now - DROP_AFTER, 'LIMIT', 0, SWEEP_PLAYERS)
  for _, id in ipairs(stale) do remove(id, true) end
  local expired = redis.call('ZRANGEBYSCORE', P .. 'dropexp', '-inf', now, 'LIMIT', 0, SWEEP_NOTICES)
  for _, k in ipairs(expired) do forget_notice(k) end
  MORE = #stale == SWEEP_PLAYERS or #expired == SWEEP_NOTICES
end

local function in_room(token, id) return redis.call('HGET', P .. 'roomof', id) == token end

-- Between sweeps (or behind one that left some for later) a player silent for too long
-- is still dropped before it acts.
local function drop_if_silent(id)
  if SWEEPING and not MORE then return end
  local seen = redis.call('ZSCORE', P .. 'lastcheck', id)
  if seen and tonumber(seen) <= now - DROP_AFTER then remove(id, true) end
end
)lua";

// ARGV[6] player id, [7] max players, [8] room name, [9] '1' when named, [10] factor,
// [11] the token for a new room, [12] the player's JSON as master, [13] as not master.
inline constexpr std::string_view kJoin = R"lua(
sweep()
local id, maxp, name, named = ARGV[6], ARGV[7], ARGV[8], ARGV[9] == '1'
remove(id, false)
local token = nil
if named then
  token = redis.call('GET', P .. 'named:' .. name)
  if token then
    if redis.call('HGET', P .. 'r:' .. token, 'max') ~= maxp then return {'refused', 'OtherSize'} end
    if redis.call('LLEN', P .. 'm:' .. token) >= tonumber(maxp) then return {'refused', 'Full'} end
  end
else
  local waiting = redis.call('ZRANGE', P .. 'waiting:' .. maxp, 0, 0)
  if #waiting > 0 then token = waiting[1] end
end
if not token then
  token = ARGV[11]
  local serial = redis.call('INCR', P .. 'serial')
  local rname = name
  if not named then rname = 'random.' .. serial end
  redis.call('HSET', P .. 'r:' .. token, 'name', rname, 'named', named and '1' or '0', 'max', maxp, 'open', '1')
  redis.call('SADD', P .. 'rooms', token)
  if named then redis.call('SET', P .. 'named:' .. name, token)
  else redis.call('ZADD', P .. 'waiting:' .. maxp, serial, token) end
end
forget_notice(token .. '|' .. id)
local mkey = P .. 'm:' .. token
local members = redis.call('LRANGE', mkey, 0, -1)
local has_master = false
for _, o in ipairs(members) do
  if redis.call('HGET', member(token, o), 'master') == '1' then has_master = true end
end
local json = has_master and ARGV[13] or ARGV[12]
for _, o in ipairs(members) do push(token, o, 'J' .. json) end
redis.call('RPUSH', mkey, id)
redis.call('HSET', member(token, id), 'json', json, 'factor', ARGV[10], 'master', has_master and '0' or '1',
           'calls', 0, 'bytes', 0)
redis.call('HSET', P .. 'roomof', id, token)
redis.call('ZADD', P .. 'lastcheck', now, id)
local rkey = P .. 'r:' .. token
local r = redis.call('HMGET', rkey, 'name', 'named', 'max', 'open')
local full = #members + 1 >= tonumber(maxp)
local open = r[4]
if r[2] == '1' then
  open = full and '0' or '1'
  redis.call('HSET', rkey, 'open', open)
elseif full and open == '1' then
  -- A random room closes for good once a match could start in it.
  open = '0'
  redis.call('HSET', rkey, 'open', '0')
  redis.call('ZREM', P .. 'waiting:' .. maxp, token)
end
local out = {'ok', token, r[1], r[3], open, has_master and '0' or '1'}
for _, o in ipairs(members) do table.insert(out, redis.call('HGET', member(token, o), 'json')) end
table.insert(out, json)
return out
)lua";

// ARGV[6] room token, [7] player id.
inline constexpr std::string_view kCheck = R"lua(
sweep()
local token, id = ARGV[6], ARGV[7]
drop_if_silent(id)
if not in_room(token, id) then
  local k = token .. '|' .. id
  if redis.call('HEXISTS', P .. 'dropped', k) == 1 then
    -- Dropped while silent: its next check tells it so, once.
    forget_notice(k)
    return {'ok', 'D' .. id}
  end
  return {'refused', 'NotMember'}
end
redis.call('ZADD', P .. 'lastcheck', now, id)
local events = redis.call('LRANGE', queue(token, id), 0, -1)
-- Nothing waiting (the usual poll): no call is counted against the player either.
if #events == 0 then return {'ok'} end
redis.call('DEL', queue(token, id))
redis.call('HSET', member(token, id), 'calls', 0, 'bytes', 0)
local out = {'ok'}
for _, e in ipairs(events) do table.insert(out, e) end
return out
)lua";

// ARGV[6] room token, [7] sender, [8] '1' for all, [9] the call's JSON, [10] most calls
// waiting for one member, [11] most bytes.
inline constexpr std::string_view kCall = R"lua(
sweep()
local token, sender, all, value = ARGV[6], ARGV[7], ARGV[8] == '1', ARGV[9]
drop_if_silent(sender)
if not in_room(token, sender) then return {'refused', 'NotMember'} end
local members = redis.call('LRANGE', P .. 'm:' .. token, 0, -1)
local size, most_calls, most_bytes = string.len(value), tonumber(ARGV[10]), tonumber(ARGV[11])
for _, m in ipairs(members) do
  if all or m ~= sender then
    local c = redis.call('HMGET', member(token, m), 'calls', 'bytes')
    if tonumber(c[1]) >= most_calls or tonumber(c[2]) + size > most_bytes then return {'refused', 'QueueFull'} end
  end
end
for _, m in ipairs(members) do
  if all or m ~= sender then
    redis.call('HINCRBY', member(token, m), 'calls', 1)
    redis.call('HINCRBY', member(token, m), 'bytes', size)
    push(token, m, 'M' .. value)
  end
end
return {'ok'}
)lua";

// ARGV[6] room token, [7] player id.
inline constexpr std::string_view kLeave = R"lua(
sweep()
local token, id = ARGV[6], ARGV[7]
if in_room(token, id) then
  remove(id, false)
  return {'ok'}
end
-- Dropped already: leaving is what the player wanted anyway.
local k = token .. '|' .. id
if redis.call('HDEL', P .. 'dropped', k) == 1 then
  redis.call('ZREM', P .. 'dropexp', k)
  return {'ok'}
end
return {'refused', 'NotMember'}
)lua";

inline constexpr std::string_view kSweep = R"lua(
sweep()
return {'ok'}
)lua";

inline constexpr std::string_view kCounts = R"lua(
sweep()
return {'ok', tostring(redis.call('SCARD', P .. 'rooms')), tostring(redis.call('HLEN', P .. 'roomof'))}
)lua";

// ARGV[6] room token, [7] player id.
inline constexpr std::string_view kFactor = R"lua(
sweep()
local token, id = ARGV[6], ARGV[7]
if not in_room(token, id) then return {'none'} end
return {'ok', redis.call('HGET', member(token, id), 'factor')}
)lua";

// ARGV[6] player id.
inline constexpr std::string_view kInRoom = R"lua(
sweep()
return {'ok', tostring(redis.call('HEXISTS', P .. 'roomof', ARGV[6]))}
)lua";

// The functions' names, in the order of RedisRoomStore::Op.
inline constexpr std::string_view kNames[] = {"qilaa_rooms_join",  "qilaa_rooms_check",  "qilaa_rooms_call",
                                              "qilaa_rooms_leave", "qilaa_rooms_sweep",  "qilaa_rooms_counts",
                                              "qilaa_rooms_factor", "qilaa_rooms_in_room"};

// The whole library, for FUNCTION LOAD: each body a function of its own, made once.
inline std::string Library() {
    const std::string_view bodies[] = {kJoin, kCheck, kCall, kLeave, kSweep, kCounts, kFactor, kInRoom};
    std::string out(kLibraryHead);
    for (std::size_t i = 0; i < std::size(bodies); ++i) {
        const std::string body = "body_" + std::to_string(i);
        out += "\nlocal function " + body + "(ARGV)";
        out += bodies[i];
        out += "end\nredis.register_function('";
        out += kNames[i];
        out += "', function(_, ARGV)\nbegin(ARGV)\nreturn finish(" + body + "(ARGV))\nend)\n";
    }
    return out;
}

}  // namespace server::redis_rooms
