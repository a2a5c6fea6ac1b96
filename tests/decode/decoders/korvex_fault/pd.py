import sigrokdecode as srd

class Decoder(srd.Decoder):
    api_version = 3
    id = 'korvex_fault'
    name = 'Fault'
    longname = 'Korvex test fault'
    desc = 'Reports rising edges, then fails part way.'
    license = 'gplv2+'
    inputs = ['logic']
    outputs = []
    tags = ['Debug/trace']
    channels = (
        {'id': 'data', 'name': 'Data', 'desc': 'Data line'},
    )
    options = (
        {'id': 'fail_at', 'desc': 'Fail at the first rising edge from this sample on',
            'default': 1000},
    )
    annotations = (
        ('edge', 'Rising edge'),
    )

    def reset(self):
        pass

    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)

    def decode(self):
        while True:
            self.wait({0: 'r'})
            if self.samplenum >= self.options['fail_at']:
                raise RuntimeError('fault injected at sample %d' % self.samplenum)
            self.put(self.samplenum, self.samplenum + 1, self.out_ann,
                     [0, ['Rising edge', 'Edge', 'R']])
