-- Run by scripts/check-ardour-lv2.sh in ardour7-lua: a new session on the
-- dummy backend (white noise on every input), the plug-in on a stereo track,
-- its preset list, and both channels' levels bypassed and with it filtering.
local function fail(reason) print("ardour-lv2: FAIL: " .. reason) os.exit(1) end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if not backend then fail("no dummy backend") end
backend:set_device_name("Uniform White Noise")
backend:set_sample_rate(48000)
if AudioEngine:start(false) ~= 0 then fail("the engine does not start") end
if not create_session(os.getenv("MORVEL_ARDOUR_SESSION"), "morvel", 48000) then fail("no session") end

local track = Session:new_audio_track(2, 2, nil, 1, "Stereo", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "urn:larkhollow:morvel", ARDOUR.PluginType.LV2, "")
if plugin:isnil() then fail("Ardour does not find urn:larkhollow:morvel") end
if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then fail("the plug-in does not go on the track") end
local insert = plugin:to_insert()
print(string.format("ardour-lv2: %d in, %d out, %d instances of %s", track:n_inputs():n_audio(),
                    track:n_outputs():n_audio(), insert:get_count(), insert:plugin(0):name()))
if insert:get_count() ~= 2 then fail("a stereo track should run one instance per channel") end

local labels = {}
for preset in insert:plugin(0):get_info():get_presets(false):iter() do labels[#labels + 1] = preset.label end
table.sort(labels)
print("ardour-lv2: presets: " .. table.concat(labels, ", "))
local expected = {}
for name in string.gmatch(os.getenv("MORVEL_FACTORY_NAMES"), "[^\n]+") do expected[#expected + 1] = name end
table.sort(expected)
if table.concat(labels, "\n") ~= table.concat(expected, "\n") then fail("the preset list is not the factory bank") end

local function levels()
  return track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak),
         track:peak_meter():meter_level(1, ARDOUR.MeterType.MeterPeak)
end
-- The levels once both meet the wanted test, polled for up to 20 s (the
-- meters fall at their own speed), or the last ones read.
local function levelsWhen(wanted)
  local left, right = levels()
  for _ = 1, 100 do
    if wanted(left, right) then break end
    ARDOUR.LuaAPI.usleep(200000)
    left, right = levels()
  end
  return left, right
end
insert:deactivate()
local dryLeft, dryRight = levelsWhen(function(l, r) return l > -40 and r > -40 end)
-- A static low-pass with the Cutoff turned far down, set as a user does:
-- a preset, then the insert's Cutoff control (port 9, the eighth control).
insert:plugin(0):load_preset(insert:plugin(0):preset_by_label("Static Low-Pass"))
ARDOUR.LuaAPI.set_processor_param(plugin, 7, 0.05)
insert:activate()
local left, right = levelsWhen(function(l, r) return l < dryLeft - 6 and r < dryRight - 6 end)
print(string.format("ardour-lv2: peak dBFS filtered %.1f / %.1f, bypassed %.1f / %.1f", left, right, dryLeft, dryRight))
if not (dryLeft > -40 and dryRight > -40) then fail("no signal through the track") end
if not (left < dryLeft - 6 and right < dryRight - 6) then fail("a channel comes out unfiltered") end
Session:save_state("", false, false, false, false, false)
print("ardour-lv2: ok")
