ardour {
	["type"]    = "dsp",
	name        = "QF Test Player",
	category    = "Utility",
	license     = "MIT",
	author      = "quillfilter host tests",
	description = "Plays the samples a session script left in its shared memory, from the first rolling cycle on"
}

-- Shared memory: [0] samples to play, [1] samples played, then the samples.
local capacity = 96000

function dsp_ioconfig () return { { audio_in = 1, audio_out = 1 } } end

function dsp_init (rate)
	self:shmem():allocate(2 + capacity)
	self:shmem():clear()
end

function dsp_run (ins, outs, n_samples)
	local shm = self:shmem()
	local count = shm:atomic_get_int(0)
	local done = shm:atomic_get_int(1)
	local out = outs[1]:array()
	local data = shm:to_float(2):array()
	local rolling = Session:transport_rolling()
	for i = 1, n_samples do
		if rolling and done < count then
			out[i] = data[done + 1]
			done = done + 1
		else
			out[i] = 0
		end
	end
	shm:atomic_set_int(1, done)
end
