ardour {
	["type"]    = "dsp",
	name        = "QF Test Recorder",
	category    = "Utility",
	license     = "MIT",
	author      = "quillfilter host tests",
	description = "Records its input into shared memory from the first rolling cycle on, and passes it through"
}

-- Shared memory: [0] samples wanted, [1] samples recorded, then the samples.
local capacity = 96000

function dsp_ioconfig () return { { audio_in = 1, audio_out = 1 } } end

function dsp_init (rate)
	self:shmem():allocate(2 + capacity)
	self:shmem():clear()
end

function dsp_run (ins, outs, n_samples)
	local shm = self:shmem()
	local want = shm:atomic_get_int(0)
	local got = shm:atomic_get_int(1)
	if Session:transport_rolling() and got < want then
		local inp = ins[1]:array()
		local data = shm:to_float(2):array()
		for i = 1, n_samples do
			if got < want then
				data[got + 1] = inp[i]
				got = got + 1
			end
		end
		shm:atomic_set_int(1, got)
	end
	if ins[1] ~= outs[1] then
		ARDOUR.DSP.copy_vector(outs[1], ins[1], n_samples)
	end
end
