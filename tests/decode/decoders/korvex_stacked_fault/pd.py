import sigrokdecode as srd

class Decoder(srd.Decoder):
    api_version = 3
    id = 'korvex_stacked_fault'
    name = 'Stacked fault'
    longname = 'Korvex test fault on top of UART'
    desc = 'Reports the bytes UART decodes, then fails part way.'
    license = 'gplv2+'
    inputs = ['uart']
    outputs = []
    tags = ['Debug/trace']
    options = (
        {'id': 'fail_after', 'desc': 'Fail at the byte after this many', 'default': 1000},
        {'id': 'divisor', 'desc': 'Divisor', 'default': 1},
    )
    annotations = (
        ('byte', 'Byte'),
    )

    def reset(self):
        pass

    def start(self):
        self.count = 0
        self.scale = 1 // self.options['divisor']
        self.out_ann = self.register(srd.OUTPUT_ANN)

    def decode(self, ss, es, data):
        ptype, rxtx, pdata = data
        if ptype != 'DATA':
            return
        if self.count >= self.options['fail_after']:
            raise RuntimeError('fault injected after %d bytes' % self.count)
        self.count += 1
        self.put(ss, es, self.out_ann, [0, ['%02X' % pdata[0]]])
