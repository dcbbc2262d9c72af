# Writes mouse_o_mania.input: plays the Mouse-O-Mania game of the simulator step by step, clicking every cluster of
# five or more blocks of one colour it finds in the dumped arena and, where there is none, trying drags until one
# forms. Run it again (python3 tests/sim_mouse/make_script.py [path of cubelune-sim]) whenever the game's random
# sequence or rules change, since the clicks name cells of one particular game.
import subprocess, tempfile
import sys, os
sim=sys.argv[1] if len(sys.argv) > 1 else 'build/tools/sim/cubelune-sim'
inp=os.path.join(os.path.dirname(os.path.abspath(__file__)), 'mouse_o_mania.input')
lines=['# Mouse-O-Mania played by mouse: drags that bring same-coloured blocks together, then clicks that delete',
       '# clusters of five or more resting blocks of one colour (each deletion is a clear of the combo, and every',
       '# combo seeds new pieces). Lines: STEP click|rclick|drag COLUMN ROW [TO_COLUMN].']
trial = os.path.join(tempfile.gettempdir(), 'mouse_o_mania_trial.input')
def dump(n, extra=[]):
    open(trial,'w').write('\n'.join(lines+extra)+'\n')
    out=subprocess.run([sim,'--style','10','--steps',str(n),'--input',trial,'--dump'],capture_output=True,text=True).stdout
    rows=[l for l in out.split('\n') if len(l)==10 and set(l)<=set('.0123456789abcdefghijklmnopqrstuvwxyz#')]
    return rows[-20:]
def clusters(g):
    R=len(g); cell=lambda c,r: g[R-1-r][c]
    seen=set(); found=[]
    for r in range(R):
        for c in range(10):
            if (c,r) in seen or cell(c,r) in '.#': continue
            col=cell(c,r); st=[(c,r)]; comp=[]; seen.add((c,r))
            while st:
                x,y=st.pop(); comp.append((x,y))
                for dx,dy in ((1,0),(-1,0),(0,1),(0,-1)):
                    nx,ny=x+dx,y+dy
                    if 0<=nx<10 and 0<=ny<R and (nx,ny) not in seen and cell(nx,ny)==col:
                        seen.add((nx,ny)); st.append((nx,ny))
            if len(comp)>=5: found.append(min(comp,key=lambda p:(p[1],p[0])))
    return found
step=60
for it in range(10):
    g=dump(step)
    f=clusters(g)
    if f:
        for c,r in f[:2]: lines.append(f'{step} click {c} {r}')
        print(step,'click',f[:2]); step+=300; continue
    done=False
    R=len(g)
    for r in range(0,10):
        for c in range(10):
            if g[R-1-r][c]=='.': continue
            for to in (c+1,c-1,c+2,c-2,c+3,c-3):
                if not 0<=to<10: continue
                extra=[f'{step} drag {c} {r} {to}']
                g2=dump(step+150,extra)
                f2=clusters(g2)
                if f2:
                    lines.extend(extra)
                    for cc,rr in f2[:2]: lines.append(f'{step+150} click {cc} {rr}')
                    print(step,'drag',c,r,to,'click',f2[:2]); done=True; break
            if done: break
        if done: break
    step+=450 if done else 300
lines.append(f'{step} rclick 5 0')
open(inp,'w').write('\n'.join(lines)+'\n')
