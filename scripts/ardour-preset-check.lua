-- Run by ardour-preset-check.sh through ardour7-lua, one format per run:
--   lv2  SESSION-DIR URI PRESET PARAM-ID EXPECTED TOLERANCE
--   vst3 SESSION-DIR NAME PRESET PARAM-ID EXPECTED TOLERANCE LABEL LOWER UPPER LOAD(0|1)
-- Prints one tagged line per finding (INFO, PRESET, PASS, FAIL) and raises an error, so
-- ardour7-lua exits non-zero, when any check fails.

io.stdout:setvbuf("no")

local format, session_dir = arg[1], arg[2]
local failures = 0

local function say(tag, text) print(tag .. " " .. format .. ": " .. text) end
local function fail(text) failures = failures + 1; say("FAIL", text) end

local function read_file(path)
	local f = io.open(path, "rb")
	if not f then return nil end
	local s = f:read("a")
	f:close()
	return s
end

-- Both formats end up holding the product's own XML (APVTS), so the value a parameter really
-- has in the plug-in is read from there rather than from a host-side cache.
local function param_from_xml(xml, id)
	local v = xml and xml:match('<PARAM id="' .. id:gsub("%p", "%%%0") .. '" value="([^"]*)"')
	return v and tonumber(v)
end

-- JUCE's MemoryBlock::toBase64Encoding: "<size>.<chars>", its own alphabet, bits packed LSB first.
local juce_alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
local function juce_base64_decode(text)
	local size, body = text:match("^(%d+)%.(.*)$")
	if not size then return nil end
	local out, acc, bits = {}, 0, 0
	for c in body:gmatch(".") do
		local v = juce_alphabet:find(c, 1, true)
		if v then
			acc = acc | ((v - 1) << bits)
			bits = bits + 6
			while bits >= 8 do
				out[#out + 1] = string.char(acc & 0xff)
				acc, bits = acc >> 8, bits - 8
			end
		end
	end
	return table.concat(out):sub(1, tonumber(size))
end

local std_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local function base64_decode(text)
	local out, acc, bits = {}, 0, 0
	for c in text:gmatch("[%w%+/]") do
		acc = (acc << 6) | (std_alphabet:find(c, 1, true) - 1)
		bits = bits + 6
		if bits >= 8 then
			bits = bits - 8
			out[#out + 1] = string.char((acc >> bits) & 0xff)
		end
	end
	return table.concat(out)
end

local function save_session()
	Session:save_state("", false, false, false, false, false)
	return read_file(ARDOUR.LuaAPI.build_filename(session_dir, "check.ardour"))
end

-- Ardour keeps an LV2 plug-in's state in plugins/<processor id>/<state-dir>/state.ttl.
local function lv2_saved_xml()
	local session = save_session() or ""
	local pid = session:match('<Processor id="(%d+)"[^>]*type="lv2"')
	local dir = session:match('<lv2 [^>]*state%-dir="([^"]+)"')
	if not pid or not dir then return nil end
	local ttl = read_file(ARDOUR.LuaAPI.build_filename(session_dir, "plugins", pid, dir, "state.ttl")) or ""
	local encoded = ttl:match(':StateString> "([^"]*)"')
	return encoded and juce_base64_decode(encoded)
end

-- A VST3 plug-in's state is the base64 <chunk> of its processor in the session file.
local function vst3_saved_xml()
	local chunk = (save_session() or ""):match("<chunk>([^<]*)</chunk>")
	return chunk and base64_decode(chunk)
end

local function settle() ARDOUR.LuaAPI.usleep(300000) end

local function close_enough(a, b, tol) return a and math.abs(a - b) <= tol end

-- Each read-back first moves the parameter to the end of its range furthest from the
-- expected value, so a pass cannot come from a default that happens to match.
local function far_end(lower, upper, expected)
	return (math.abs(upper - expected) > math.abs(lower - expected)) and upper or lower
end

-- read() returns the value the plug-in holds now.
local function check_value(what, read, id, want, tol)
	local got = read()
	if close_enough(got, want, tol) then
		say("PASS", string.format("%s: %s = %s (expected %s)", what, id, tostring(got), tostring(want)))
	else
		fail(string.format("%s: %s = %s, expected %s", what, id, tostring(got), tostring(want)))
	end
end

local function list_presets(plug)
	local labels = {}
	for p in plug:get_info():get_presets(false):iter() do
		labels[#labels + 1] = p.label
		say("PRESET", string.format("%s  (%s, %s)", p.label, p.uri, p.user and "user" or "factory"))
	end
	return labels
end

local function load_by_label(plug, label)
	local ps = plug:preset_by_label(label)
	if not ps or not ps.valid then
		fail("no preset labelled '" .. label .. "'")
		return false
	end
	if not plug:load_preset(ps) then
		fail("Ardour could not load preset '" .. label .. "'")
		return false
	end
	settle()
	local last = plug:last_preset()
	say("INFO", "loaded preset '" .. last.label .. "' (" .. last.uri .. ")")
	return true
end

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
assert(AudioEngine:running(), "the Dummy audio backend did not start")
assert(create_session(session_dir, "check", 48000), "could not create a session in " .. session_dir)

local route = Session:new_audio_track(2, 2, nil, 1, "check", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()

local function insert(id, ptype)
	local proc = ARDOUR.LuaAPI.new_plugin(Session, id, ptype, "")
	if proc:isnil() then return nil end
	if route:add_processor_by_index(proc, 0, nil, true) ~= 0 then return nil end
	return proc
end

if format == "lv2" then
	local uri, preset, id = arg[3], arg[4], arg[5]
	local want, tol = tonumber(arg[6]), tonumber(arg[7])
	local proc = insert(uri, ARDOUR.PluginType.LV2)
	assert(proc, "Ardour found no LV2 plug-in " .. uri)
	local plug = proc:to_insert():plugin(0)
	say("INFO", "plug-in '" .. plug:name() .. "' by '" .. plug:maker() .. "'")
	print("NAME=" .. plug:name())

	local listed = false
	for _, label in ipairs(list_presets(plug)) do listed = listed or label == preset end
	if not listed then fail("preset '" .. preset .. "' is not listed") end

	-- JUCE's LV2 parameters are patch properties, which Ardour names "property-<URI>".
	local auto = proc:to_automatable()
	local control
	for p in auto:all_automatable_params():iter() do
		local ac = auto:automation_control(p, false)
		if ac and ac:name() == "property-" .. uri .. ":" .. id then control = ac end
	end

	if control then
		local d = control:desc()
		print("LABEL=" .. d.label)
		print(string.format("RANGE=%s %s", tostring(d.lower), tostring(d.upper)))
		local moved = far_end(d.lower, d.upper, want)
		control:set_value(moved, PBD.GroupControlDisposition.NoGroup)
		settle()
		local read = function() return param_from_xml(lv2_saved_xml(), id) end
		check_value("before loading, set by Ardour", read, id, moved, tol)
		if listed and load_by_label(plug, preset) then
			check_value("after loading '" .. preset .. "'", read, id, want, tol)
			-- Ardour 7.3 does not follow the plug-in's patch:Set replies, so its own control
			-- keeps the value it last sent; shown so nobody mistakes it for the plug-in's.
			say("INFO", "Ardour's own control for " .. id .. " still shows " .. tostring(control:get_value()))
		end
	else
		-- Plug-ins with control ports (the mechanism was first proven on one): PARAM-ID is the
		-- port's label, and the port's value is what the plug-in runs with.
		local which, port, n = nil, nil, 0
		for i = 0, plug:parameter_count() - 1 do
			if plug:parameter_is_control(i) then
				if plug:parameter_is_input(i) and plug:parameter_label(i) == id then which, port = n, i end
				n = n + 1
			end
		end
		assert(which, "the plug-in has no parameter " .. id)
		local _, d = plug:get_parameter_descriptor(port, ARDOUR.ParameterDescriptor())
		local moved = far_end(d[2].lower, d[2].upper, want)
		ARDOUR.LuaAPI.set_processor_param(proc, which, moved)
		local read = function() return (ARDOUR.LuaAPI.get_processor_param(proc, which, true)) end
		check_value("before loading, set by Ardour", read, id, moved, tol)
		if listed and load_by_label(plug, preset) then
			check_value("after loading '" .. preset .. "'", read, id, want, tol)
		end
	end
elseif format == "vst3" then
	local name, preset, id = arg[3], arg[4], arg[5]
	local want, tol, label = tonumber(arg[6]), tonumber(arg[7]), arg[8]
	local lower, upper, load = tonumber(arg[9]), tonumber(arg[10]), arg[11] == "1"
	local proc = insert(name, ARDOUR.PluginType.VST3)
	assert(proc, "Ardour found no VST3 plug-in " .. name .. " (was it scanned?)")
	local plug = proc:to_insert():plugin(0)
	say("INFO", "plug-in '" .. plug:name() .. "' by '" .. plug:maker() .. "', class " .. plug:unique_id())
	list_presets(plug)

	if load then
		-- VST3 parameters are normalised here; JUCE maps 0..1 onto its range in order.
		local index
		for i = 0, plug:parameter_count() - 1 do
			if plug:parameter_label(i) == label then index = i end
		end
		assert(index, "the VST3 plug-in has no parameter labelled " .. label)
		local moved = far_end(lower, upper, want)
		ARDOUR.LuaAPI.set_processor_param(proc, index, moved == upper and 1 or 0)
		settle()
		local read = function() return param_from_xml(vst3_saved_xml(), id) end
		check_value("before loading, set by Ardour", read, id, moved, tol)
		if load_by_label(plug, preset) then
			check_value("after loading '" .. preset .. "'", read, id, want, tol)
			-- Ardour's own value, which it refreshes from the plug-in after the load; normalised.
			local own = function() return (ARDOUR.LuaAPI.get_processor_param(proc, index, true)) end
			check_value("Ardour's own value after loading '" .. preset .. "'", own, id,
			            (want - lower) / (upper - lower), tol)
		end
	end
else
	error("unknown format " .. tostring(format))
end

close_session()
if failures > 0 then error(failures .. " check(s) failed") end
print("OK " .. format)
