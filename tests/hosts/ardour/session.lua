-- Drives one Ardour session through luasession for the host test.
-- arg: MODE VST3_DIR SESSION_DIR WORK_DIR
--   create: new session, mono track, two instances of the plug-in, the first
--           between a player and a recorder; parameters set, one render,
--           player and recorder removed, saved.
--   reopen: load the saved session, check both instances' values, render again.
--   reopen-defaults: the same, expecting the defaults (no render).
--   presets: a new session with the plug-in; every factory preset of
--           WORK_DIR/presets.tsv listed by Ardour, each loaded with every value
--           back; then "Notch 1 kHz" loaded and saved as a user preset
--           "Saved by Ardour".
-- Prints "FAIL: ..." for every failed check and "session script done" at the end.
local mode, vst3dir, sessiondir, workdir = arg[1], arg[2], arg[3], arg[4]
local name = "qfhost"
local cid = "178C272195E6EEA8716FBEB299CBB687"

local function fail(msg) print("FAIL: " .. msg) end
local shared = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "render.lua")
local function f32(x) return string.unpack("<f", string.pack("<f", x)) end

-- How Ardour shows a plain value: it keeps the normalized value as a binary32
-- and asks the plug-in for its plain value, which it keeps as a binary32 too.
local ranges = {
	["Cutoff"] = { 20, 20000 }, ["Q"] = { 0.5, 10 }, ["Input coefficient"] = { -1, 1 },
	["Lowpass coefficient"] = { -1, 1 }, ["Bandpass coefficient"] = { -1, 1 }, ["Highpass coefficient"] = { -1, 1 },
}
local function as_shown(label, plain)
	local lo, hi = ranges[label][1], ranges[label][2]
	if label == "Cutoff" then
		local ratio = 6.907755278982137
		return f32(math.exp(f32(math.log(plain / lo) / ratio) * ratio) * lo)
	end
	return f32((hi - lo) * f32((plain - lo) / (hi - lo)) + lo)
end

-- The same when the normalized value lies exactly halfway between two
-- binary32 numbers and Ardour takes the other one.
local function as_shown_tie(label, plain)
	local lo, hi = ranges[label][1], ranges[label][2]
	if label == "Cutoff" then return as_shown(label, plain) end
	local n = (plain - lo) / (hi - lo)
	local bits = string.unpack("<I4", string.pack("<f", n))
	local other = string.unpack("<f", string.pack("<I4", f32(n) < n and bits + 1 or bits - 1))
	return f32((hi - lo) * other + lo)
end

-- Plain values by parameter label. The first instance is rendered: the
-- highpass at 20000 Hz, Q 10, whose reference coefficients are known. The second
-- sits after the recorder and holds mid-range values (normalized 0.5, 0.25,
-- 0.75, 0.625, 0.375). Ardour hands values over as binary32 normalized
-- values, which all of these survive exactly.
local settings = {
	{ ["Cutoff"] = 20000, ["Q"] = 10, ["Input coefficient"] = 0,
	  ["Lowpass coefficient"] = 0, ["Bandpass coefficient"] = 0, ["Highpass coefficient"] = 1 },
	{ ["Cutoff"] = 20 * math.sqrt(1000), ["Q"] = 5.25, ["Input coefficient"] = -0.5,
	  ["Lowpass coefficient"] = 0.5, ["Bandpass coefficient"] = 0.25, ["Highpass coefficient"] = -0.25 },
}
local defaults = {
	["Cutoff"] = 1000, ["Q"] = 0.5, ["Input coefficient"] = 1,
	["Lowpass coefficient"] = 0, ["Bandpass coefficient"] = 0, ["Highpass coefficient"] = 0,
}

local function the_route() return Session:route_by_name(name) end

-- The n-th instance of the plug-in on the track, in processor order.
local function the_plugin(n)
	local tr = the_route()
	local i, found = 0, 0
	while true do
		local p = tr:nth_plugin(i)
		if p:isnil() then return nil end
		if p:to_insert():plugin(0):unique_id() == cid then
			found = found + 1
			if found == n then return p end
		end
		i = i + 1
	end
end

-- Parameter index by label, as the host lists them.
local function param_index(plug)
	local idx = {}
	for j = 0, plug:parameter_count() - 1 do idx[plug:parameter_label(j)] = j end
	return idx
end

local function render(input, out_path) shared.render(name, input, out_path, fail) end

ARDOUR.config():set_plugin_path_vst3(vst3dir)
local input = shared.read_floats(workdir .. "/input.f32")

if mode == "create" then
	if not create_session(sessiondir, name, 48000) then fail("create_session") quit() end
	local backend = AudioEngine:current_backend_name()
	if backend ~= "Dummy" then fail("backend is " .. backend) end
	Session:new_audio_track(1, 1, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local tr = the_route()
	for n = 1, 2 do
		local plugin = ARDOUR.LuaAPI.new_plugin(Session, cid, ARDOUR.PluginType.VST3, "")
		if plugin:isnil() then fail("the plug-in is not in Ardour's index") quit() end
		tr:add_processor_by_index(plugin, n - 1, nil, true)
		local idx = param_index(plugin:to_insert():plugin(0))
		for label, value in pairs(settings[n]) do
			if idx[label] == nil then fail("no parameter " .. label) end
			if not ARDOUR.LuaAPI.set_processor_param(plugin, idx[label], value) then fail("set " .. label) end
		end
	end
	render(input, workdir .. "/render-create.f32")
	Session:save_state("", false, false, false, false, false)
	close_session()
elseif mode == "presets" then
	if not create_session(sessiondir .. "-presets", name, 48000) then fail("create_session") quit() end
	Session:new_audio_track(1, 1, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local plugin = ARDOUR.LuaAPI.new_plugin(Session, cid, ARDOUR.PluginType.VST3, "")
	if plugin:isnil() then fail("the plug-in is not in Ardour's index") quit() end
	the_route():add_processor_by_index(plugin, 0, nil, true)
	local plug = plugin:to_insert():plugin(0)
	local idx = param_index(plug)
	-- The presets Ardour lists for the plug-in (its plug-in index, as in the
	-- preset menu), then each one looked up by name on the instance.
	local listed = {}
	for info in ARDOUR.LuaAPI.list_plugins():iter() do
		if info.unique_id == cid then
			for rec in info:get_presets():iter() do
				listed[rec.label] = true
				print("preset " .. rec.label .. (rec.user and " (user) " or " (factory) ") .. rec.uri)
			end
		end
	end
	local labels = { "Cutoff", "Q", "Input coefficient", "Lowpass coefficient", "Bandpass coefficient",
		"Highpass coefficient" }
	for line in io.lines(workdir .. "/presets.tsv") do
		local fields = {}
		for field in line:gmatch("[^\t]+") do fields[#fields + 1] = field end
		local pname = fields[1]
		local rec = plug:preset_by_label(pname)
		if not listed[pname] then fail("Ardour does not list the factory preset " .. pname) end
		if rec == nil or not rec.valid then
			fail("Ardour finds no preset named " .. pname)
		elseif not plug:load_preset(rec) then
			fail("Ardour could not load the preset " .. pname)
		else
			for k = 1, 6 do
				local v = ARDOUR.LuaAPI.get_processor_param(plugin, idx[labels[k]], false)
				local want = as_shown(labels[k], tonumber(fields[k + 1]))
				if f32(v) ~= want and f32(v) ~= as_shown_tie(labels[k], tonumber(fields[k + 1])) then
					fail(string.format("%s: %s came back as %.9g, expected %.9g", pname, labels[k], v, want))
				end
			end
			print("loaded " .. pname)
		end
	end
	local notch = plug:preset_by_label("Notch 1 kHz")
	if notch and notch.valid and plug:load_preset(notch) then
		local saved = plug:save_preset("Saved by Ardour")
		if saved.uri == "" then fail("Ardour could not save a preset") end
		print("saved " .. saved.uri)
	end
	close_session()
elseif mode == "reopen" or mode == "reopen-defaults" then
	if not load_session(sessiondir, name) then fail("load_session") quit() end
	for n = 1, 2 do
		local plugin = the_plugin(n)
		if plugin == nil then fail("plug-in " .. n .. " missing from the reopened session") quit() end
		local idx = param_index(plugin:to_insert():plugin(0))
		local want = mode == "reopen" and settings[n] or defaults
		for label, value in pairs(want) do
			local v = ARDOUR.LuaAPI.get_processor_param(plugin, idx[label], false)
			print(string.format("value %d %s = %.9g", n, label, v))
			if f32(v) ~= as_shown(label, value) then
				fail(string.format("instance %d: %s came back as %.9g, expected %.9g", n, label, v, as_shown(label, value)))
			end
		end
	end
	if mode == "reopen" then render(input, workdir .. "/render-reopen.f32") end
	close_session()
end
print("session script done")
