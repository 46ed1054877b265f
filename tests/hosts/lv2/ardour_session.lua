-- Drives one Ardour session through luasession for the LV2 host test.
-- arg: MODE SESSION_DIR WORK_DIR URI
--   create: new session, mono track, the plug-in created by its URI between a
--           player and a recorder; its index entry, presets, parameters and
--           their ranges checked; values set and rendered; every factory
--           preset loaded by label, its values checked, and rendered; then
--           "Notch 1 kHz" loaded again and the session saved.
--   reopen: load the saved session, check the notch's values, render again.
-- Renders go to WORK_DIR/render-NAME.f32. Prints "FAIL: ..." for every failed
-- check and "session script done" at the end.
local mode, sessiondir, workdir, uri = arg[1], arg[2], arg[3], arg[4]
local name = "qflv2"

local function fail(msg) print("FAIL: " .. msg) end
-- The float files and the render, shared with the VST 3 test's script.
local shared = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "../ardour/render.lua")
local function f32(x) return string.unpack("<f", string.pack("<f", x)) end

-- Tab-separated lines: a name, then numbers.
local function read_table(path)
	local rows = {}
	for line in io.lines(path) do
		local fields = {}
		for field in line:gmatch("[^\t]+") do fields[#fields + 1] = field end
		rows[#rows + 1] = fields
	end
	return rows
end

local presets = read_table(workdir .. "/presets.tsv")  -- label, six values
local ports = read_table(workdir .. "/ports.tsv")      -- symbol, min, max, default, unit
local notch = "Notch 1 kHz"

local function the_route() return Session:route_by_name(name) end

local function the_plugin()
	local tr = the_route()
	local i = 0
	while true do
		local p = tr:nth_plugin(i)
		if p:isnil() then return nil end
		if p:to_insert():plugin(0):unique_id() == uri then return p end
		i = i + 1
	end
end

local function render(input, out_name)
	shared.render(name, input, workdir .. "/render-" .. out_name .. ".f32", fail)
end

-- The six control values as Ardour holds them (index 0 is the first control port).
local function check_values(proc, want, what)
	for k = 1, 6 do
		local v = ARDOUR.LuaAPI.get_processor_param(proc, k - 1, false)
		if f32(v) ~= f32(tonumber(want[k])) then
			fail(string.format("%s: %s is %.9g, expected %.9g", what, ports[k][1], v, tonumber(want[k])))
		end
	end
end

local function preset_values(label)
	for _, row in ipairs(presets) do
		if row[1] == label then return { row[2], row[3], row[4], row[5], row[6], row[7] } end
	end
end

local input = shared.read_floats(workdir .. "/input.f32")

if mode == "create" then
	if not create_session(sessiondir, name, 48000) then fail("create_session") quit() end
	local backend = AudioEngine:current_backend_name()
	if backend ~= "Dummy" then fail("backend is " .. backend) end
	Session:new_audio_track(1, 1, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)

	-- Ardour's index entry and the presets it lists for the plug-in.
	local listed, entries = {}, 0
	for info in ARDOUR.LuaAPI.list_plugins():iter() do
		if info.unique_id == uri then
			entries = entries + 1
			print("index: " .. info.name .. " " .. info.unique_id .. " type " .. tostring(info.type))
			if info.name ~= "Fernstride 2nd-order IIR filter example" then fail("index name " .. info.name) end
			if info.type ~= ARDOUR.PluginType.LV2 then fail("not indexed as LV2") end
			for rec in info:get_presets(false):iter() do
				listed[rec.label] = true
				print("preset " .. rec.label .. (rec.user and " (user) " or " (factory) ") .. rec.uri)
			end
		end
	end
	if entries ~= 1 then fail(entries .. " index entries for " .. uri) end
	for _, row in ipairs(presets) do
		if not listed[row[1]] then fail("Ardour does not list the preset " .. row[1]) end
	end

	local proc = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType.LV2, "")
	if proc:isnil() then fail("Ardour cannot create " .. uri) quit() end
	the_route():add_processor_by_index(proc, 0, nil, true)
	local plug = proc:to_insert():plugin(0)

	-- Controls: the first six parameters are ports 2 to 7, with their ranges.
	for k = 1, 6 do
		local port, ok = plug:nth_parameter(k - 1, true)
		if not ok or port ~= k + 1 then fail("parameter " .. (k - 1) .. " is port " .. tostring(port)) end
		local _, t = plug:get_parameter_descriptor(k + 1, ARDOUR.ParameterDescriptor())
		local d = t[2]
		local lo, hi, def = tonumber(ports[k][2]), tonumber(ports[k][3]), tonumber(ports[k][4])
		if f32(d.lower) ~= f32(lo) or f32(d.upper) ~= f32(hi) or f32(d.normal) ~= f32(def) then
			fail(string.format("%s: range %g..%g default %g, expected %g..%g default %g", ports[k][1],
				d.lower, d.upper, d.normal, lo, hi, def))
		end
		if d.logarithmic ~= (ports[k][1] == "cutoff") then fail(ports[k][1] .. " logarithmic " .. tostring(d.logarithmic)) end
	end
	check_values(proc, { ports[1][4], ports[2][4], ports[3][4], ports[4][4], ports[5][4], ports[6][4] }, "defaults")

	local highpass = { 20000, 10, 0, 0, 0, 1 }
	for k = 1, 6 do
		if not ARDOUR.LuaAPI.set_processor_param(proc, k - 1, highpass[k]) then fail("set " .. ports[k][1]) end
	end
	check_values(proc, highpass, "values set")
	render(input, "set")

	for n, row in ipairs(presets) do
		local rec = plug:preset_by_label(row[1])
		if rec == nil or not rec.valid then
			fail("Ardour finds no preset labelled " .. row[1])
		elseif not plug:load_preset(rec) then
			fail("Ardour could not load the preset " .. row[1])
		else
			check_values(proc, preset_values(row[1]), row[1])
			render(input, "preset-" .. n)
			print("loaded " .. row[1] .. " " .. rec.uri)
		end
	end
	local rec = plug:preset_by_label(notch)
	if rec and rec.valid then plug:load_preset(rec) end
	Session:save_state("", false, false, false, false, false)
	close_session()
elseif mode == "reopen" then
	if not load_session(sessiondir, name) then fail("load_session") quit() end
	local proc = the_plugin()
	if proc == nil then fail("the plug-in is missing from the reopened session") quit() end
	check_values(proc, preset_values(notch), "reopened")
	render(input, "reopen")
	close_session()
end
print("session script done")
