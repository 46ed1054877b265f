-- Shared by the Ardour session scripts (loaded with dofile): raw float files
-- and a render through the test player and recorder. Returns a table.
local M = {}

function M.read_floats(path)
	local f = assert(io.open(path, "rb"))
	local bytes = f:read("a")
	f:close()
	local t = {}
	for i = 1, #bytes // 4 do t[i] = string.unpack("<f", bytes, 4 * i - 3) end
	return t
end

function M.write_floats(path, t)
	local parts = {}
	for i = 1, #t do parts[i] = string.pack("<f", t[i]) end
	local f = assert(io.open(path, "wb"))
	f:write(table.concat(parts))
	f:close()
end

local function shmem_of(proc) return proc:to_insert():plugin(0):to_luaproc():shmem() end

-- Plays the input through the player, the route's first processor and the
-- recorder on a rolling transport; both scripts start at the same cycle, so
-- the recording is sample-aligned with the input. Reports through fail.
function M.render(route_name, input, out_path, fail)
	local tr = Session:route_by_name(route_name)
	local player = ARDOUR.LuaAPI.new_luaproc(Session, "QF Test Player")
	local recorder = ARDOUR.LuaAPI.new_luaproc(Session, "QF Test Recorder")
	if player:isnil() or recorder:isnil() then fail("test DSP scripts not found") return end
	-- Display order: player, the first plug-in, recorder, the rest.
	tr:add_processor_by_index(player, 0, nil, true)
	tr:add_processor_by_index(recorder, 2, nil, true)
	local ps, rs = shmem_of(player), shmem_of(recorder)
	local data = ps:to_float(2):array()
	for k = 1, #input do data[k] = input[k] end
	rs:atomic_set_int(0, #input)
	ps:atomic_set_int(0, #input)
	sleep(0.3)
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	local waited = 0
	while rs:atomic_get_int(1) < #input and waited < 500 do sleep(0.02) waited = waited + 1 end
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	local got = rs:atomic_get_int(1)
	if got < #input then fail("recorded " .. got .. " of " .. #input .. " samples") end
	local rec = rs:to_float(2):array()
	local out = {}
	for k = 1, got do out[k] = rec[k] end
	M.write_floats(out_path, out)
	while Session:transport_rolling() do sleep(0.02) end
	tr:remove_processor(player, nil, true)
	tr:remove_processor(recorder, nil, true)
end

return M
