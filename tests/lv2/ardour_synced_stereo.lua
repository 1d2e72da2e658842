-- Run by scripts/check-ardour-lv2.sh in ardour7-lua: a session at 120 BPM on
-- the dummy backend, the stereo plug-in on a stereo track as one instance
-- with two inputs and two outputs, its LFO synced, and while the transport
-- rolls the sweep's period read from the Current Cutoff outputs.
local function fail(reason) print("ardour-lv2: FAIL: " .. reason) os.exit(1) end

local kRate = 48000
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if not backend then fail("no dummy backend") end
backend:set_device_name("Uniform White Noise")
backend:set_sample_rate(kRate)
backend:set_buffer_size(256)
if AudioEngine:start(false) ~= 0 then fail("the engine does not start") end
if not create_session(os.getenv("MORVEL_ARDOUR_SESSION"), "morvel", kRate) then fail("no session") end

local kTempo = 120
local map = Temporal.TempoMap.write_copy()
map:set_tempo(Temporal.Tempo(kTempo, kTempo, 4), Temporal.timepos_t(0))
Temporal.TempoMap.update(map)
local tempo = Temporal.TempoMap.read():tempo_at(Temporal.timepos_t(0)):note_types_per_minute()
if math.abs(tempo - kTempo) > 1e-9 then fail("the session's tempo is " .. tempo) end

local track = Session:new_audio_track(2, 2, nil, 1, "Stereo", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "urn:larkhollow:morvel-stereo", ARDOUR.PluginType.LV2, "")
if plugin:isnil() then fail("Ardour does not find urn:larkhollow:morvel-stereo") end
if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then fail("the plug-in does not go on the track") end
local insert = plugin:to_insert()
print(string.format("ardour-lv2: %d in, %d out, %d instance of %s", track:n_inputs():n_audio(),
                    track:n_outputs():n_audio(), insert:get_count(), insert:plugin(0):name()))
if insert:get_count() ~= 1 then fail("a stereo track should run one instance of the stereo plug-in") end

-- The insert's control ports in index order: the 18 parameters, Current
-- Cutoff L, Sync, Division, Current Cutoff R, Link, Phase.
local kLfoType, kMinFreq, kMaxFreq, kCutoffLeft, kSync, kDivision, kCutoffRight = 2, 5, 6, 18, 19, 20, 21
local function set(which, value) ARDOUR.LuaAPI.set_plugin_insert_param(insert, which, value) end
local function get(which) return (ARDOUR.LuaAPI.get_plugin_insert_param(insert, which, false)) end
set(0, 1)  -- Detect-Vol: the noise never fires the trigger
set(kLfoType, 0.25)  -- a triangle, which crosses the middle of its range at one steady slope
set(kMinFreq, 0.2)
set(kMaxFreq, 0.8)
set(kSync, 1)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)

-- The mean time between the left cutoff's rises through the middle of the
-- range, in samples of the transport, read every 10 ms for `seconds`.
local function measuredPeriod(seconds)
  local rises, lastSample, lastCutoff, linkedApart = {}, nil, nil, 0
  for _ = 1, seconds * 100 do
    ARDOUR.LuaAPI.usleep(10000)
    local sample, cutoff, right = Session:transport_sample(), get(kCutoffLeft), get(kCutoffRight)
    if math.abs(cutoff - right) > 0.05 then linkedApart = linkedApart + 1 end
    if lastCutoff and lastCutoff < 0.5 and cutoff >= 0.5 and sample > lastSample then
      rises[#rises + 1] = lastSample + (sample - lastSample) * (0.5 - lastCutoff) / (cutoff - lastCutoff)
    end
    lastSample, lastCutoff = sample, cutoff
  end
  if #rises < 3 then fail("the synced sweep does not move: " .. #rises .. " rises") end
  return (rises[#rises] - rises[1]) / (#rises - 1), linkedApart
end

for _, case in ipairs({{division = 1, label = "1/4"}, {division = 0.6667, label = "1/4T"}}) do
  set(kDivision, case.division)
  ARDOUR.LuaAPI.usleep(300000)
  local expected = (case.label == "1/4T" and 2 / 3 or case.division) * 60 / kTempo * kRate
  local period, apart = measuredPeriod(4)
  print(string.format("ardour-lv2: division %s at %d BPM: period %.0f samples, %.0f expected (%.2f %%)", case.label,
                      kTempo, period, expected, (period / expected - 1) * 100))
  if math.abs(period / expected - 1) > 0.01 then fail("the synced period is off by more than 1 %") end
  if apart > 2 then fail("the linked channels' cutoffs part ways") end
end
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
print("ardour-lv2: ok")
